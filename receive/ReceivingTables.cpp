#include "receive/ReceivingTables.h"

#include "export/package/FileSet.h"
#include "receive/ColumnTitles.h"
#include "store/Schema.h"
#include "store/SeedData.h"

#include <QHash>
#include <QRegularExpression>

// Stays outside the unnamed namespace: Q_INIT_RESOURCE declares an external function, which inside
// a namespace would get the wrong linkage name.
static void initReceivingLists()
{
    Q_INIT_RESOURCE(ReceivingLists);
}

namespace {

// Booleans count as integers and both date kinds as one form; kinds with no textual form of their
// own fall through to Any, which constrains nothing.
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

using ValueList = std::shared_ptr<const QSet<QByteArray>>;

// The basic-information columns whose entry boxes offer the delivered dictionary's values, by
// dictionary type, and those that take a province and a city.
const QHash<QString, QString> &dictionaryColumns()
{
    static const QHash<QString, QString> columns{
        {QStringLiteral("CSGZ"), QStringLiteral("从事职业（工种）")}, {QStringLiteral("CSZY"), QStringLiteral("从事专业")},
        {QStringLiteral("CSZYLB"), QStringLiteral("从事专业类别")}, {QStringLiteral("DQLX"), QStringLiteral("地区类型")},
        {QStringLiteral("DWDJLX"), QStringLiteral("单位登记类型")}, {QStringLiteral("DWLB"), QStringLiteral("单位类别")},
        {QStringLiteral("DWLSGX"), QStringLiteral("单位隶属关系")}, {QStringLiteral("DWSSHY"), QStringLiteral("单位所属行业")},
        {QStringLiteral("DWXZ"), QStringLiteral("单位性质")}, {QStringLiteral("GHTQQK"), QStringLiteral("港澳台侨情况说明")},
        {QStringLiteral("GKHY"), QStringLiteral("归口行业")}, {QStringLiteral("HYZK"), QStringLiteral("婚姻状况")},
        {QStringLiteral("JJQYLX"), QStringLiteral("经济区域类型")}, {QStringLiteral("JKZK"), QStringLiteral("健康状况")},
        {QStringLiteral("JNDJ"), QStringLiteral("技能等级")}, {QStringLiteral("JNZW"), QStringLiteral("技能职务")},
        {QStringLiteral("MZ"), QStringLiteral("民族")}, {QStringLiteral("NMJSZC"), QStringLiteral("农民技术职称")},
        {QStringLiteral("QYLB"), QStringLiteral("企业类别")}, {QStringLiteral("QYXZ"), QStringLiteral("企业性质")},
        {QStringLiteral("RCLB"), QStringLiteral("人才类别")}, {QStringLiteral("RCPYQD"), QStringLiteral("人才培养渠道")},
        {QStringLiteral("WHCD"), QStringLiteral("文化程度")}, {QStringLiteral("XL"), QStringLiteral("文化程度")},
        {QStringLiteral("XW"), QStringLiteral("最高学位")}, {QStringLiteral("ZGXW"), QStringLiteral("最高学位")},
        {QStringLiteral("ZGZT"), QStringLiteral("在岗状态")}, {QStringLiteral("ZYLY"), QStringLiteral("专业领域")},
        {QStringLiteral("ZYZG"), QStringLiteral("执业资格")}, {QStringLiteral("ZZMM"), QStringLiteral("政治面貌")},
        {QStringLiteral("ZZMMZS"), QStringLiteral("政治面貌注释")},
    };
    return columns;
}

bool takesCity(const QString &column)
{
    return column == QLatin1String("JG") || column == QLatin1String("CSD") || column == QLatin1String("QYSZQZ") ||
           column == QLatin1String("DWSZZQ");
}

// The delivered lists, as the sender's boxes offer them: each dictionary type's names, and
// "province city" (or the province alone) for the city boxes. Empty when a list cannot be read.
struct ValueLists {
    // A type that was not loaded is simply absent, and looking it up gives a null pointer, the
    // same as a column without a list.
    QHash<QString, ValueList> dictionary;
    ValueList cities;
};

const ValueLists &valueLists()
{
    static const ValueLists lists = [] {
        // Must come before the two loads below, which read from the ":/receiving" resource paths.
        initReceivingLists();
        ValueLists made;
        QHash<QString, QSet<QByteArray>> types;
        if (const auto entries = loadDictionarySeed(QStringLiteral(":/receiving/dictionary.txt"))) {
            for (const DictionaryEntry &entry : *entries)
                types[entry.Type].insert(entry.NAME.toUtf8());
        }
        // Each finished set is frozen behind a shared pointer, so the rules that use it copy a
        // pointer and not the values.
        for (auto it = types.cbegin(); it != types.cend(); ++it)
            made.dictionary.insert(it.key(), std::make_shared<const QSet<QByteArray>>(it.value()));
        if (const auto rows = loadCitySeed(QStringLiteral(":/receiving/city.txt"))) {
            QSet<QByteArray> cities;
            for (const CityRow &row : *rows) {
                // The province is inserted again for each of its cities; the set keeps one. A row
                // with province P and city C yields "P" and "P C".
                cities.insert(row.ProvinceName.toUtf8());
                cities.insert((row.ProvinceName + QLatin1Char(' ') + row.CityName).toUtf8());
            }
            made.cities = std::make_shared<const QSet<QByteArray>>(std::move(cities));
        }
        return made;
    }();
    return lists;
}

FieldRule ruleOf(const ColumnDef &column, bool basic)
{
    // The length limit applies to text alone; 0 means no limit is known, and fieldBytes then takes
    // the unbounded size.
    FieldRule rule{formOf(column.kind), column.kind == ColumnKind::Text ? column.length : 0, nullptr};
    if (basic) {
        const QString type = dictionaryColumns().value(column.name.toUpper());
        if (!type.isEmpty())
            rule.values = valueLists().dictionary.value(type);
        else if (takesCity(column.name.toUpper()))
            rule.values = valueLists().cities;
    }
    return rule;
}

// Bytes a field of rule can take in the file: a GBK byte is at most four UTF-8 bytes (a
// character GBK lacks counts one there), a text has its quotes.
qint64 fieldBytes(const FieldRule &rule)
{
    // A text of at most 20 GBK bytes gives 4 * 20 + 2 = 82; one without a limit gives
    // kUnboundedTextBytes.
    switch (rule.form) {
    case FieldForm::Text:
    case FieldForm::Any:
        return rule.maxGbkBytes > 0 ? 4 * qint64(rule.maxGbkBytes) + 2 : kUnboundedTextBytes;
    case FieldForm::Date:
        return 21;
    case FieldForm::Integer:
    case FieldForm::Real:
        break;
    }
    return 32;
}

// The rules follow from the file's statement: its columns in the sender's schema, and a bare
// number for a constant (the "uid" 0 of the log file).
QList<FieldRule> rulesOf(const ExportFile &file)
{
    // Anchored at both ends, so a statement with anything after the table name, such as a WHERE
    // clause, does not match. The dot also matches line breaks, so the column list may span lines.
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+(.*)\\s+FROM\\s+(\\w+)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = select.match(file.statement);
    const TableDef *table = match.hasMatch() ? schemaTable(match.captured(2)) : nullptr;
    const bool basic = table && table->name.compare(QLatin1String("t_jbqk"), Qt::CaseInsensitive) == 0;
    QList<FieldRule> rules;
    // Without a match the captured text is empty and the split still gives one empty part, hence a
    // single Any rule. A comma inside a function call also splits, giving more rules than columns;
    // build() catches such differences by comparing the counts.
    for (const QString &part : match.captured(1).split(QLatin1Char(','))) {
        const QString column = part.trimmed();
        const ColumnDef *def = table ? table->column(column) : nullptr;
        bool number = false;
        column.toLongLong(&number);
        // A schema column wins; otherwise "0" parses as a number and becomes Integer, while an
        // expression or unknown name becomes Any.
        rules.append(def ? ruleOf(*def, basic) : FieldRule{number ? FieldForm::Integer : FieldForm::Any, 0, nullptr});
    }
    return rules;
}

QList<ReceivingTable> build()
{
    QList<ReceivingTable> tables;
    for (const ExportFile &file : exportFileSet()) {
        ReceivingTable table;
        table.fileName = file.fileName;
        table.title = file.title;
        table.header = file.header;
        // The part before the first dot, so "Abc.x.txt" becomes "abc". The schema derives the view
        // and index names from it too.
        table.name = file.fileName.section(QLatin1Char('.'), 0, 0).toLower();
        // Lower case matters because the schema quotes column names, and the searches for "idcard"
        // and "betosys" below are case-sensitive.
        table.columns = file.header.toLower().split(QLatin1Char(','));
        for (const QString &column : std::as_const(table.columns)) {
            const QString title = columnTitle(table.fileName, column);
            // Falling back to the column name keeps titles as long as columns; the schema code
            // reads both by the same index.
            table.titles << (title.isEmpty() ? column : title);
        }
        table.rules = rulesOf(file);
        // A statement that does not parse loses nothing: every field may then take any form.
        if (table.rules.size() != table.columns.size())
            table.rules = QList<FieldRule>(table.columns.size(), FieldRule{});
        // Starts with one byte per separator. Three columns, a text of 20 GBK bytes, a date and an
        // integer, give 2 + 82 + 21 + 32 = 137.
        table.maxLineBytes = table.columns.size() - 1;
        for (const FieldRule &rule : std::as_const(table.rules)) {
            table.forms.append(rule.form);
            table.maxLineBytes += fieldBytes(rule);
        }
        // Positions within a line's fields, or -1 when the file has no such column.
        table.idcardColumn = int(table.columns.indexOf(QStringLiteral("idcard")));
        table.categoryColumn = int(table.columns.indexOf(QStringLiteral("betosys")));
        tables.append(table);
    }
    return tables;
}

} // namespace

const QList<ReceivingTable> &receivingTables()
{
    // Never changed after it is built, so references and pointers into the list stay valid until
    // the program ends.
    static const QList<ReceivingTable> tables = build();
    return tables;
}

// Ignores case in the file name and returns null for a file outside the set; the caller does not
// own the result.
const ReceivingTable *receivingTable(const QString &fileName)
{
    for (const ReceivingTable &table : receivingTables()) {
        if (table.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}
