#include "review/FindingListModel.h"

#include "entry/CategoryCatalogue.h"
#include "store/SpreadsheetCsv.h"

#include <QBrush>
#include <QColor>
#include <QStringList>

namespace {

const QStringList &headers()
{
    // The order is a contract: cell() picks its text by the same position, and data() colours
    // position 7, the severity. A column added or moved here must be changed in both.
    static const QStringList list{QStringLiteral("类别"), QStringLiteral("RYID"),  QStringLiteral("姓名"),
                                  QStringLiteral("身份证号"), QStringLiteral("页面"), QStringLiteral("字段"),
                                  QStringLiteral("问题"), QStringLiteral("程度")};
    return list;
}

} // namespace

void FindingListModel::setFindings(QList<Finding> findings)
{
    // The reset makes attached views drop their indexes, which could otherwise point past the end
    // of a shorter new list.
    beginResetModel();
    m_findings = std::move(findings);
    endResetModel();
}

int FindingListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, meaning a cell, has no rows of its own.
    return parent.isValid() ? 0 : int(m_findings.size());
}

int FindingListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers().size());
}

QString FindingListModel::cell(const Finding &f, int column) const
{
    switch (column) {
    case 0: {
        // A code the catalogue does not know is shown as its bare number, so the finding stays
        // identifiable.
        const CategoryDef *def = findCategory(f.rclx);
        return def ? def->menuCaption : QString::number(f.rclx);
    }
    case 1:
        return QString::number(f.ryid);
    case 2:
        return f.name;
    case 3:
        return f.idCard;
    case 4:
        return f.pageCaption;
    case 5:
        return f.fieldCaption;
    case 6:
        return f.problem;
    case 7:
        return severityText(f.severity);
    }
    return {};
}

QVariant FindingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_findings.size())
        return {};
    const Finding &f = m_findings.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(f, index.column());
    if (role == Qt::ForegroundRole && index.column() == 7 && f.severity == Severity::Error)
        return QBrush(QColor(0xb0, 0, 0));
    return {};
}

QVariant FindingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers().size())
        return headers().at(section);
    // Row headings come from the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

QByteArray FindingListModel::toCsv() const
{
    QByteArray out(SpreadsheetBom);
    QByteArrayList fields;
    for (const QString &h : headers())
        fields << spreadsheetField(h);
    out += fields.join(',');
    for (const Finding &f : m_findings) {
        fields.clear();
        for (int c = 0; c < headers().size(); ++c)
            fields << spreadsheetField(cell(f, c));
        // The line break goes before each row, so the text ends without one, and an empty list
        // gives the heading row alone.
        out += "\r\n" + fields.join(',');
    }
    return out;
}
