#include "entry/CategoryLayout.h"
#include "export/package/FileSet.h"
#include "receive/ReceivingTables.h"
#include "store/SeedData.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// The stored column (upper case) behind each header name of a file, from its statement.
QStringList storedColumns(const ExportFile &file)
{
    static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+(.*)\\s+FROM\\s+\\w+\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    QStringList columns;
    for (const QString &part : select.match(file.statement).captured(1).split(QLatin1Char(',')))
        columns << part.trimmed().toUpper();
    return columns;
}

QString tableOf(const ExportFile &file)
{
    static const QRegularExpression from(QStringLiteral("\\sFROM\\s+(\\w+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return from.match(file.statement).captured(1).toLower();
}

QString key(const QString &table, const QString &column)
{
    return table.toLower() + QLatin1Char('.') + column.toUpper();
}

// Each column of a run of boxes with the caption that names it alone: under a strip of
// headings its row's caption and the heading over it ("中科院院士" + "当选日期"); a row of
// several boxes elsewhere shares one caption that names none of them alone, so it has none
// (empty), and the receiving side titles it itself.
QList<std::pair<QString, QString>> boxCaptions(const QList<FieldDef> &fields)
{
    QList<std::pair<QString, QString>> captions;
    QStringList headings;
    int headedRowsLeft = 0;
    bool headed = false;
    qsizetype place = 0; // the box's place in its row, from 1
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDef &field = fields.at(i);
        if (field.kind == FieldKind::Heading) {
            headings = field.items;
            headedRowsLeft = field.headedRows;
            continue;
        }
        if (!field.besidePrevious) {
            headed = headedRowsLeft > 0;
            if (headed)
                --headedRowsLeft;
            place = 0;
        }
        ++place;
        const bool shared = field.besidePrevious || (i + 1 < fields.size() && fields.at(i + 1).besidePrevious);
        QString caption = field.label;
        caption.remove(QLatin1Char('\n'));
        if (headed)
            caption += headings.value(place);
        else if (shared)
            caption.clear();
        captions.append({field.column, caption});
    }
    return captions;
}

// Per "table.COLUMN", the caption the forms give it: the first category's, by code, where
// they differ. A memo page's caption without its tab letter titles its CONTENT.
QHash<QString, QString> formCaptions()
{
    QHash<QString, QString> captions;
    auto add = [&](const QString &table, const QString &column, const QString &caption) {
        if (!column.isEmpty() && !captions.contains(key(table, column)))
            captions.insert(key(table, column), caption);
    };
    for (const CategoryLayout *layout : categoryLayouts()) {
        for (const auto &[column, caption] : boxCaptions(layout->basicFields))
            add(QStringLiteral("t_jbqk"), column, caption);
        for (const PageDef &page : layout->pages) {
            for (const GridColumn &column : page.columns)
                add(page.table, column.field, column.title);
            for (const auto &[column, caption] : boxCaptions(page.fields))
                add(page.table, column, caption);
            if (pageKind(page) == TabKind::Memo)
                add(page.table, QStringLiteral("CONTENT"), page.caption.section(QLatin1Char('.'), 1));
        }
    }
    return captions;
}

// Titles the receiving side words itself, by "file/header": on its page "二级" stands under
// "主要经营方向 一级" for the direction's second level.
const QStringList OwnTitles{QStringLiteral("XX15.csv/zyjyfx2")};

} // namespace

// The receiving side may not link the forms, so it keeps its own copy of what it needs of
// them; a form change it misses fails here.
class TestReceivingCopies : public QObject {
    Q_OBJECT

private slots:
    void columnTitlesAreTheFormsCaptions();
    void basicValueListsAreTheForms();
};

void TestReceivingCopies::columnTitlesAreTheFormsCaptions()
{
    const QHash<QString, QString> captions = formCaptions();
    QStringList differ;
    for (const ExportFile &file : exportFileSet()) {
        const ReceivingTable *table = receivingTable(file.fileName);
        QVERIFY(table);
        const QStringList stored = storedColumns(file);
        QCOMPARE(stored.size(), table->columns.size());
        for (int i = 0; i < stored.size(); ++i) {
            const QString caption = captions.value(key(tableOf(file), stored.at(i)));
            if (caption.isEmpty() || OwnTitles.contains(file.fileName + QLatin1Char('/') + table->columns.at(i)))
                continue;
            if (table->titles.at(i) != caption)
                differ << QStringLiteral("%1 %2 (%3): %4, the forms: %5")
                              .arg(file.fileName, table->columns.at(i), stored.at(i), table->titles.at(i), caption);
        }
    }
    for (const QString &d : differ)
        qWarning("%s", qPrintable(d));
    QVERIFY(differ.isEmpty());
}

// The basic-information columns whose boxes offer a dictionary type's names, or a province and
// a city, in any category: the receiving side weighs the same lists for them.
void TestReceivingCopies::basicValueListsAreTheForms()
{
    const QString data = qEnvironmentVariable("XXCJ_SOURCE_DIR") + QStringLiteral("/data/");
    const auto entries = loadDictionarySeed(data + QStringLiteral("dictionary.txt"));
    const auto cityRows = loadCitySeed(data + QStringLiteral("city.txt"));
    QVERIFY(entries && cityRows);
    QHash<QString, QSet<QByteArray>> names;
    for (const DictionaryEntry &entry : *entries)
        names[entry.Type].insert(entry.NAME.toUtf8());
    QSet<QByteArray> cities;
    for (const CityRow &row : *cityRows)
        cities << row.ProvinceName.toUtf8() << (row.ProvinceName + QLatin1Char(' ') + row.CityName).toUtf8();

    // Per column, the lists the forms fill it from ("" for the cities).
    QMap<QString, QSet<QString>> lists;
    for (const CategoryLayout *layout : categoryLayouts())
        for (const FieldDef &field : layout->basicFields) {
            if (field.kind == FieldKind::ProvinceCity)
                lists[field.column.toUpper()].insert(QString());
            else if (!field.dictionary.isEmpty())
                lists[field.column.toUpper()].insert(field.dictionary);
        }

    const auto basic = std::find_if(exportFileSet().cbegin(), exportFileSet().cend(),
                                    [](const ExportFile &file) { return tableOf(file) == QLatin1String("t_jbqk"); });
    QVERIFY(basic != exportFileSet().cend());
    const ExportFile &file = *basic;
    const ReceivingTable *table = receivingTable(file.fileName);
    QVERIFY(table);
    const QStringList stored = storedColumns(file);
    QStringList differ;
    for (int i = 0; i < stored.size(); ++i) {
        const QSet<QString> from = lists.value(stored.at(i));
        const auto &values = table->rules.at(i).values;
        QString why;
        if (from.size() > 1)
            why = QStringLiteral("the forms fill it from %1").arg(QStringList(from.values()).join(u'、'));
        else if (from.isEmpty() && values)
            why = QStringLiteral("no form offers a list, the receiving side weighs one");
        else if (from.size() == 1) {
            const QString type = *from.begin();
            const QSet<QByteArray> expected = type.isEmpty() ? cities : names.value(type);
            if (!values || *values != expected)
                why = QStringLiteral("the forms offer %1, the receiving side weighs another list")
                          .arg(type.isEmpty() ? QStringLiteral("the cities") : type);
        }
        if (!why.isEmpty())
            differ << QStringLiteral("%1 (%2): %3").arg(table->columns.at(i), stored.at(i), why);
    }
    for (const QString &d : differ)
        qWarning("%s", qPrintable(d));
    QVERIFY(differ.isEmpty());
}

QTEST_MAIN(TestReceivingCopies)
#include "tst_receivingcopies.moc"
