#pragma once

#include "review/DataCheck.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>

// The findings of one check as rows: category, RYID, name, identity number, page, field,
// problem, severity.
class FindingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setFindings(QList<Finding> findings);
    const Finding &finding(int row) const { return m_findings.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The list as a spreadsheet reads it: UTF-8 with a byte-order mark, the header row, CR LF
    // between rows, every field quoted with its quotes doubled.
    QByteArray toCsv() const;

private:
    QString cell(const Finding &f, int column) const;

    QList<Finding> m_findings;
};
