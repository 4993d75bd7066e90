#include "receive/ReceivingTables.h"

#include "export/package/FileSet.h"
#include "store/Schema.h"

#include <QRegularExpression>

namespace {

FieldForm formOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return FieldForm::Text;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return FieldForm::Date;
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return FieldForm::Integer;
    case ColumnKind::Real:
        return FieldForm::Real;
    case ColumnKind::Blob:
    case ColumnKind::Unknown:
        break;
    }
    return FieldForm::Any;
}

// The forms follow from the file's statement: its columns' kinds in the sender's schema, and
// a bare number for a constant (the "uid" 0 of the log file).
QList<FieldForm> formsOf(const ExportFile &file)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+(.*)\\s+FROM\\s+(\\w+)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = select.match(file.statement);
    const TableDef *table = match.hasMatch() ? schemaTable(match.captured(2)) : nullptr;
    QList<FieldForm> forms;
    for (const QString &part : match.captured(1).split(QLatin1Char(','))) {
        const QString column = part.trimmed();
        const ColumnDef *def = table ? table->column(column) : nullptr;
        bool number = false;
        column.toLongLong(&number);
        forms.append(def ? formOf(def->kind) : number ? FieldForm::Integer : FieldForm::Any);
    }
    return forms;
}

QList<ReceivingTable> build()
{
    QList<ReceivingTable> tables;
    for (const ExportFile &file : exportFileSet()) {
        ReceivingTable table;
        table.fileName = file.fileName;
        table.title = file.title;
        table.header = file.header;
        table.name = file.fileName.section(QLatin1Char('.'), 0, 0).toLower();
        table.columns = file.header.toLower().split(QLatin1Char(','));
        table.forms = formsOf(file);
        // A statement that does not parse loses nothing: every field may then take any form.
        if (table.forms.size() != table.columns.size())
            table.forms = QList<FieldForm>(table.columns.size(), FieldForm::Any);
        table.idcardColumn = int(table.columns.indexOf(QStringLiteral("idcard")));
        table.categoryColumn = int(table.columns.indexOf(QStringLiteral("betosys")));
        tables.append(table);
    }
    return tables;
}

} // namespace

const QList<ReceivingTable> &receivingTables()
{
    static const QList<ReceivingTable> tables = build();
    return tables;
}

const ReceivingTable *receivingTable(const QString &fileName)
{
    for (const ReceivingTable &table : receivingTables()) {
        if (table.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}
