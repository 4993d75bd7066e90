/*
 * Compares the category layouts with the catalogue, with the schema and with a form really built
 * from them. categoryProblems() is run first on the descriptions as they are and then on copies
 * with one fault each, which shows that it finds what it should. The last test runs once per
 * layout: it collects the control names a layout promises, checks columns and pages on the way,
 * then creates the form and looks for each name in it.
 */
#include "entry/CategoryLayout.h"

#include "entry/CategoryForm.h"
#include "entry/SubRecordGrid.h"
#include "entry/categories/Categories.h"
#include "entry/categories/CommonPages.h"
#include "shell/AppContext.h"
#include "store/Schema.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestContext.h"
#include "tests/support/TestStore.h"

#include <QHeaderView>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// Every layout must fit its catalogue row and the schema, and every control it names must exist.
class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    void descriptionsHoldTogether();
    void faultsAreReported_data();
    void faultsAreReported();
    void layoutsFitCatalogueAndSchema_data();
    void layoutsFitCatalogueAndSchema();
};

void TestLayouts::descriptionsHoldTogether()
{
    QCOMPARE(categoryProblems(), QStringList());
    // A fixed count, because an empty list of descriptions would have no problems to report
    // either.
    QCOMPARE(categoryDescriptions().size(), 14);
}

using Fault = std::function<void(CategoryDescription &)>;

// Each fault, made in a copy of category 1, is reported first, and only against category 1.
void TestLayouts::faultsAreReported_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reported");
    QTest::newRow("letters out of order")
        << Fault([](CategoryDescription &c) { c.layout.pages.swapItemsAt(0, 1); }) << u"does not start with B."_s;
    QTest::newRow("table shown twice") << Fault([](CategoryDescription &c) {
        c.layout.pages[1].table = c.layout.pages[0].table;
    }) << u"shown twice"_s;
    QTest::newRow("memo without limit") << Fault([](CategoryDescription &c) {
        c.layout.pages.last().memoMaxLength = 0;
    }) << u"not one of"_s;
    // showing() must let the unknown column through, so that categoryProblems() can report it.
    QTest::newRow("showing a column the page lacks")
        << Fault([](CategoryDescription &c) { c.layout.pages[0] = showing(c.layout.pages[0], {u"NOPE"_s}); })
        << u"lacks: NOPE"_s;
    // reordered() needs the full set of columns: with YX alone, the first one reported as missing
    // is QSRQ.
    QTest::newRow("reordering without every column")
        << Fault([](CategoryDescription &c) { c.layout.pages[0] = reordered(c.layout.pages[0], {u"YX"_s}); })
        << u"lacks: QSRQ"_s;
    QTest::newRow("name used twice") << Fault([](CategoryDescription &c) {
        c.layout.pages[1].widgetName = c.layout.pages[0].widgetName;
    }) << u"used twice: DBGridEhB"_s;
    // The column stays on the form and leaves only the write list, so its input would not be
    // saved.
    QTest::newRow("column not written") << Fault([](CategoryDescription &c) { c.row.writeList.removeAll(u"SZQYMC"_s); })
                                        << u"not written: SZQYMC"_s;
    QTest::newRow("date not checked") << Fault([](CategoryDescription &c) { c.layout.dateChecks.removeLast(); })
                                      << u"date checks"_s;
    QTest::newRow("ZT flag against the list")
        << Fault([](CategoryDescription &c) { c.row.writesZt = false; }) << u"writesZt"_s;
}

void TestLayouts::faultsAreReported()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reported);
    // A list of its own for each row; changing an element detaches it from the source, so one
    // fault does not reach the next row.
    QList<CategoryDescription> categories = categoryDescriptions();
    fault(categories[0]);
    const QStringList problems = categoryProblems(categories);
    // A bare 1 would also match a category such as 10, so the loop below asks for a blank or colon
    // after it.
    QVERIFY2(!problems.isEmpty() && problems.first().startsWith(u"1"_s) && problems.first().contains(reported),
             qPrintable(problems.join(u" / "_s)));
    for (const QString &problem : problems)
        QVERIFY2(problem.startsWith(u"1 "_s) || problem.startsWith(u"1:"_s), qPrintable(problem));
}

void TestLayouts::layoutsFitCatalogueAndSchema_data()
{
    QTest::addColumn<int>("code");
    // Without layouts the loop would add no rows and the test would have nothing to compare.
    QVERIFY(!categoryLayouts().isEmpty());
    for (const CategoryLayout *layout : categoryLayouts())
        QTest::newRow(qPrintable(QString::number(layout->code))) << layout->code;
}

void TestLayouts::layoutsFitCatalogueAndSchema()
{
    QFETCH(int, code);
    const CategoryLayout *layout = findLayout(code);
    const CategoryDef *def = findCategory(code);
    QVERIFY(layout && def && def->hasForm());
    const TableDef *person = schemaTable(QStringLiteral("t_jbqk"));
    QVERIFY(person);

    // Gathers the object names the layout promises. They are used twice below: for uniqueness and
    // for the search in the real form.
    QStringList names;
    QSet<QString> dateColumns;
    for (const FieldDef &field : layout->basicFields) {
        // A heading stores nothing, so it has neither column nor control name to look up.
        if (field.kind == FieldKind::Heading)
            continue;
        QVERIFY2(person->column(field.column), qPrintable(field.column));
        QVERIFY2(def->writeList.contains(field.column), qPrintable(field.column));
        switch (field.kind) {
        case FieldKind::ProvinceCity:
            // One column is edited in two boxes: the object name ComboBox_JG stands for
            // ComboBox_JG1 and ComboBox_JG2.
            names << field.objectName + QLatin1Char('1') << field.objectName + QLatin1Char('2');
            break;
        case FieldKind::Date:
            dateColumns.insert(field.column);
            QVERIFY2(!field.dateMessage.isEmpty(), qPrintable(field.column));
            names << field.objectName << field.textName;
            break;
        case FieldKind::PickerWithText:
            names << field.objectName << field.textName;
            break;
        default:
            names << field.objectName;
            break;
        }
    }
    // Compared as sets, so only the membership counts here, not the order of the checks.
    QCOMPARE(QSet<QString>(layout->dateChecks.cbegin(), layout->dateChecks.cend()), dateColumns);
    // Must come before the loop, which uses one index for both lists; a failed comparison leaves
    // the test.
    QCOMPARE(layout->pages.size(), def->tabs.size());
    for (int i = 0; i < def->tabs.size(); ++i) {
        const PageDef &page = layout->pages.at(i);
        const CategoryTab &tab = def->tabs.at(i);
        QCOMPARE(page.table, tab.table);
        const TableDef *table = schemaTable(page.table);
        QVERIFY2(table, qPrintable(page.table));
        switch (tab.kind) {
        case TabKind::Grid:
            QVERIFY(!page.columns.isEmpty());
            names << page.widgetName;
            for (const GridColumn &column : page.columns)
                QVERIFY2(table->column(column.field), qPrintable(page.table + QLatin1Char('.') + column.field));
            break;
        case TabKind::SingleRow:
            QVERIFY(!page.fields.isEmpty());
            for (const FieldDef &field : page.fields) {
                QVERIFY2(table->column(field.column), qPrintable(page.table + QLatin1Char('.') + field.column));
                names << field.objectName;
            }
            break;
        case TabKind::Memo:
            QVERIFY(page.memoMaxLength > 0);
            names << page.widgetName;
            break;
        }
    }
    // findChild() returns the first match, so with a name used twice the second control could be
    // missing unnoticed.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());

    QTemporaryDir dir;
    auto store = makeTestStore(dir.path());
    QVERIFY(store);
    ScriptedPrompt prompt;
    AppContext ctx = makeTestContext(dir.path(), store.get(), &prompt);
    // Declared last and so destroyed first, while the prompt, the store and the directory it works
    // with still exist.
    CategoryForm form(ctx, *def, *layout);
    for (const QString &name : names)
        QVERIFY2(form.findChild<QWidget *>(name), qPrintable(name));
    // The extra page is page A with the basic fields, which has no entry in the tabs.
    QCOMPARE(form.pageControl()->count(), def->tabs.size() + 1);

    // No grid title is cut off.
    for (int page = 1; page <= def->tabs.size(); ++page) {
        // Index 0 is page A, hence the start at 1. Memo and single-row pages have no grid and are
        // passed over.
        SubRecordGrid *grid = form.grid(page);
        if (!grid)
            continue;
        QHeaderView *header = grid->view()->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            // A hidden section has size 0, so its title would fail the width test.
            if (header->isSectionHidden(column))
                continue;
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->fontMetrics().horizontalAdvance(title) < header->sectionSize(column), qPrintable(title));
        }
    }
}

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
