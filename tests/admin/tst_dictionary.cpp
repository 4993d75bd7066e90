/*
 * Drives the dictionary editing form against a real store and checks what ends up in the jcxx
 * table. A test seeds jcxx or config with SQL, builds the form on the shared m_ctx, works it
 * through its click handlers or real key events, and reads the rows back through entries(). An
 * edit first lives in the grid's model and reaches the table on a save, a row change or a type
 * change, so many checks compare grid and table separately. init and cleanup open and close the
 * fixture around each test and each data row.
 */
#include "admin/DictionaryEditor.h"
#include "admin/DictionaryModel.h"
#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestDictionary : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typeListTakesExtraConfigTypesOnce();
    void newRowsNumberedAfterTheLargestStored_data();
    void newRowsNumberedAfterTheLargestStored();
    void newBeforeAnyTypeDoesNothing();
    void rowChangeStoresAndCloseDropsAnEdit();
    void deleteIsImmediate();
    void switchingTypesKeepsTheEditedRow();
    void textTypedInTheGridIsSaved();
    void namelessRowsAreNeverStored();

private:
    // indexOf gives -1 for a type that is not listed, so the tests ask only after FormShow or show
    // has run.
    int typeIndex(DictionaryEditor &form, const QString &type) { return int(form.typeNames().indexOf(type)); }
    void addEntry(int id, const QString &name, const QString &type)
    {
        // A failed QVERIFY in a helper marks the test as failed but returns only from the helper,
        // so the calling test runs on.
        QVERIFY(
            m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (?, ?, ?)"), {id, name, type}));
    }
    QString entries(const QString &type)
    {
        // The inner query fixes the order before group_concat joins the rows. Entries stored as 7
        // and then 3 read "7:a,3:b", which shows storage order, not ID order.
        return m_store->SqlScalar(
            QStringLiteral("select group_concat(ID || ':' || NAME, ',') from (select * from jcxx where Type=? "
                           "order by rowid)"),
            {type});
    }
    void setName(DictionaryModel *model, int row, const QString &name)
    {
        // This changes the model only. The tests then save, switch row or switch type to see the
        // name stored.
        QVERIFY(model->setData(model->index(row, DictionaryModel::ColumnNAME), name));
    }

};

void TestDictionary::init()
{
    QVERIFY(openFixture());
}

void TestDictionary::cleanup()
{
    closeFixture();
}

void TestDictionary::typeListTakesExtraConfigTypesOnce()
{
    // Of these six values only two may be added: the first two are equal once trimmed, 民族 is built
    // in, EXTRA differs from Extra only in case, and the last is blank.
    for (const char *value : {" 人才称号 ", "人才称号", "民族", "Extra", "EXTRA", "  "})
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('数据字典', ?)"),
                                 {QString::fromUtf8(value)}));
    // The program's 16-pixel font, at which the longest names are wider than a fixed narrow list.
    QFont font = QApplication::font();
    font.setPixelSize(16);
    // Set before the form is built. It applies to the whole application, so the tests that run
    // after this one use it too.
    QApplication::setFont(font);
    DictionaryEditor form(m_ctx);
    form.FormShow();
    const QStringList builtIn = DictionaryEditor::builtInTypes();
    QCOMPARE(builtIn.size(), 39);
    QCOMPARE(builtIn.first(), QStringLiteral("民族"));
    QCOMPARE(builtIn.last(), QStringLiteral("技能职务"));
    // Built-in types come first in their own order, then the extra ones, trimmed and in the
    // spelling met first.
    QCOMPARE(form.typeNames(), (builtIn + QStringList{QStringLiteral("人才称号"), QStringLiteral("Extra")}));
    // Showing the form selects no type, so there are no rows and nothing can be edited yet.
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(!form.model()->isEditable());

    // Every built-in name fits the type list's width.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A maximum of 0 means there is nothing to scroll sideways to.
    QCOMPARE(form.findChild<QListView *>(QStringLiteral("ComboBoxTypeList"))->horizontalScrollBar()->maximum(), 0);
}

void TestDictionary::newRowsNumberedAfterTheLargestStored_data()
{
    QTest::addColumn<QList<int>>("storedIds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("type without entries") << QList<int>{} << QStringLiteral("1:first,2:second");
    // The largest ID is 7 though 3 was stored last, so the new rows take 8 and 9. Counting on from
    // the last row would give 4, already below an ID in use.
    QTest::newRow("after the largest, not the last") << QList<int>{7, 3} << QStringLiteral("7:a,3:b,8:first,9:second");
}

void TestDictionary::newRowsNumberedAfterTheLargestStored()
{
    QFETCH(QList<int>, storedIds);
    QFETCH(QString, expected);
    const QString type = QStringLiteral("婚姻状况");
    char name = 'a';
    for (int id : storedIds)
        addEntry(id, QString(QLatin1Char(name++)), type);
    // Numbering is per type: if this 50 counted, the first new row would become 51.
    addEntry(50, QStringLiteral("other type"), QStringLiteral("民族"));

    DictionaryEditor form(m_ctx);
    form.FormShow();
    form.ComboBoxTypeClick(typeIndex(form, type));
    DictionaryModel *model = form.model();
    QCOMPARE(model->rowCount(), int(storedIds.size()));

    form.BtnNewClick();
    // A new row is appended, so it is the last one: index 0 for a type without entries, 2 after
    // two stored ones.
    const int first = model->rowCount() - 1;
    setName(model, first, QStringLiteral("first"));
    // The second new row stores the first before taking its number.
    form.BtnNewClick();
    setName(model, first + 1, QStringLiteral("second"));
    form.BtnSaveClick();
    QCOMPARE(entries(type), expected);
    QCOMPARE(entries(QStringLiteral("民族")), QStringLiteral("50:other type"));
}

void TestDictionary::newBeforeAnyTypeDoesNothing()
{
    // With no type chosen, all three buttons must leave both the grid and the table empty.
    DictionaryEditor form(m_ctx);
    form.FormShow();
    form.BtnNewClick();
    form.BtnSaveClick();
    form.BtnDelClick();
    QCOMPARE(form.model()->rowCount(), 0);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from jcxx")), QStringLiteral("0"));
}

void TestDictionary::rowChangeStoresAndCloseDropsAnEdit()
{
    addEntry(1, QStringLiteral("汉族"), QStringLiteral("民族"));
    addEntry(2, QStringLiteral("回族"), QStringLiteral("民族"));
    {
        // The inner block destroys the form before the last check, so a write made while closing
        // or destroying it would be noticed.
        DictionaryEditor form(m_ctx);
        form.FormShow();
        form.ComboBoxTypeClick(typeIndex(form, QStringLiteral("民族")));
        auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->currentIndex().row(), 0);
        setName(form.model(), 0, QStringLiteral("汉"));
        // Moving the current row is what stores the edit of row 0; no save button is pressed.
        grid->setCurrentIndex(form.model()->index(1, DictionaryModel::ColumnNAME));
        QCOMPARE(entries(QStringLiteral("民族")), QStringLiteral("1:汉,2:回族"));

        setName(form.model(), 1, QStringLiteral("never stored"));
        // The ID column refuses edits, so setData must return false.
        QVERIFY(form.model()->setData(form.model()->index(1, DictionaryModel::ColumnID), QStringLiteral("x")) == false);
        form.BtnCloseClick();
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QCOMPARE(entries(QStringLiteral("民族")), QStringLiteral("1:汉,2:回族"));
    // Dropping the unsaved edit must not raise a question either.
    QVERIFY(m_prompt.shown.isEmpty());
}

void TestDictionary::deleteIsImmediate()
{
    addEntry(1, QStringLiteral("a"), QStringLiteral("级别"));
    addEntry(2, QStringLiteral("b"), QStringLiteral("级别"));
    DictionaryEditor form(m_ctx);
    form.FormShow();
    form.ComboBoxTypeClick(typeIndex(form, QStringLiteral("级别")));
    // Choosing the type makes the first row current, so this removes entry 1 without a selection
    // being made.
    form.BtnDelClick();
    QCOMPARE(entries(QStringLiteral("级别")), QStringLiteral("2:b"));
    QCOMPARE(form.model()->rowCount(), 1);
    QVERIFY(m_prompt.shown.isEmpty());

    // A new row not yet stored leaves the grid only.
    form.BtnNewClick();
    QCOMPARE(form.model()->rowCount(), 2);
    form.BtnDelClick();
    QCOMPARE(form.model()->rowCount(), 1);
    QCOMPARE(entries(QStringLiteral("级别")), QStringLiteral("2:b"));
}

void TestDictionary::switchingTypesKeepsTheEditedRow()
{
    DictionaryEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *combo = form.findChild<QComboBox *>(QStringLiteral("ComboBoxType"));
    auto *list = form.findChild<QListView *>(QStringLiteral("ComboBoxTypeList"));
    // Only show() was called here, so the type list must be filled by showing the form, without a
    // direct FormShow call.
    QCOMPARE(combo->count(), 39);
    QVERIFY(combo->currentText().isEmpty());

    // Reached from the keyboard, the always-open list starts on its first entry and is walked with the arrows.
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.model()->type(), QStringLiteral("民族"));
    // One step down goes from 民族 to the second type, and the combo box and the model must follow
    // the list.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("婚姻状况"));
    QCOMPARE(form.model()->type(), QStringLiteral("婚姻状况"));
    QVERIFY(form.model()->isEditable());

    // Now the other direction: a change in the combo box has to move the list.
    combo->setCurrentIndex(typeIndex(form, QStringLiteral("级别")));
    QCOMPARE(list->currentIndex().row(), typeIndex(form, QStringLiteral("级别")));
    form.BtnNewClick();
    setName(form.model(), 0, QStringLiteral("正高"));
    // The index is taken from the combo box's model and given to the list, which relies on both
    // views sharing one model.
    list->setCurrentIndex(combo->model()->index(typeIndex(form, QStringLiteral("民族")), 0));
    QCOMPARE(form.model()->type(), QStringLiteral("民族"));
    // The new row was never saved by hand; leaving its type stored it, with number 1 as the first
    // of that type.
    QCOMPARE(entries(QStringLiteral("级别")), QStringLiteral("1:正高"));

    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

void TestDictionary::textTypedInTheGridIsSaved()
{
    DictionaryEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    form.ComboBoxTypeClick(typeIndex(form, QStringLiteral("专家类别")));
    form.BtnNewClick();
    // The new row's name cell is open for typing.
    QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(grid->currentIndex().column(), int(DictionaryModel::ColumnNAME));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    // Enter was not pressed, so the cell editor still holds the text. Saving has to commit it to
    // the model first, or the row would count as nameless.
    form.BtnSaveClick();
    QCOMPARE(entries(QStringLiteral("专家类别")), QStringLiteral("1:abc"));
}

void TestDictionary::namelessRowsAreNeverStored()
{
    addEntry(1, QStringLiteral("a"), QStringLiteral("级别"));
    DictionaryEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    auto *list = form.findChild<QListView *>(QStringLiteral("ComboBoxTypeList"));
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(typeIndex(form, QStringLiteral("级别")), 0));

    // 新增 twice without typing keeps one blank row; saving it stores nothing.
    form.BtnNewClick();
    form.BtnNewClick();
    // One stored entry plus one blank row: the second click must not add another blank.
    QCOMPARE(form.model()->rowCount(), 2);
    form.BtnSaveClick();
    QCOMPARE(entries(QStringLiteral("级别")), QStringLiteral("1:a"));

    // Leaving it for another row drops it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    grid->setCurrentIndex(form.model()->index(0, DictionaryModel::ColumnNAME));
    QCOMPARE(form.model()->rowCount(), 1);

    // A stored entry whose name is emptied keeps its stored name.
    setName(form.model(), 0, QStringLiteral("  "));
    form.BtnSaveClick();
    QCOMPARE(entries(QStringLiteral("级别")), QStringLiteral("1:a"));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from jcxx where trim(NAME)=''")), QStringLiteral("0"));
}

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
