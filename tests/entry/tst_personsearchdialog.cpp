/*
 * Drives the person search dialog through its own widgets against a small seeded store, checking
 * what the grid lists and which key is handed back. The store is filled once for the run, while
 * init() and cleanup() give each test function and each data row a fresh dialog. Tests find the
 * search box, grid and buttons by object name, send keys and clicks, and then read the grid's
 * model or the dialog's choice(). Nothing writes to the table after the seeding, so the expected
 * keys and row counts hold whatever order the tests run in.
 */
#include "entry/PersonSearchDialog.h"

#include "shell/AppContext.h"
#include "store/Schema.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestStore.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// One row to seed. The strings are UTF-8 and are decoded on insert; some hold %, _ or a backslash
// so that SQL pattern characters occur as real data.
struct Person {
    int ryid;
    const char *idCard;
    const char *name;
    const char *formerName;
    int rclx;
};

// Category 3 holds the searched persons; category 5 repeats one of them.
constexpr Person kPersons[] = {
    {1, "110101199003071234", "张三", "张老三", 3},
    {2, "E50918273", "李四", "", 3},
    {3, "320102850617561", "王_五", "100%", 3},
    {4, "A%B", "赵六", "", 3},
    {5, "abc", "Xyz", "", 3},
    {6, "G1", "a\\b", "", 3},
    {10, "110101199003071234", "张三", "", 5},
};

} // namespace

// QtTest calls the private slots in the order declared. The _data slots are not tests themselves:
// each fills the rows for the slot of the same name without the suffix.
class TestPersonSearchDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensEmptyWithColumns();
    void allListsOnlyTheCategory();
    void search_data();
    void search();
    void emptySearchDoesNothing();
    void arrowsInSearchBoxMoveTheGrid();
    void chooseKeys_data();
    void chooseKeys();
    void chooseNeedsARow();
    void escapeClosesWithoutChoice();
    void modalChoice();

private:
    QStringList listed() const;
    // Both widgets are looked up on each call rather than cached, because the dialog that owns
    // them is replaced between tests.
    QLineEdit *searchBox() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD")); }
    QTableView *grid() const { return m_dialog->findChild<QTableView *>(QStringLiteral("DBGridEh1")); }

    // Members are destroyed in reverse order, so the dialog goes before the context it was built
    // with, and the store before the folder it was made in is removed.
    QTemporaryDir m_tmp;
    std::unique_ptr<Store> m_store;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
    std::unique_ptr<PersonSearchDialog> m_dialog;
};

void TestPersonSearchDialog::initTestCase()
{
    // A failed check in initTestCase() makes QtTest skip the test functions, so none of them runs
    // on a half-filled store.
    m_store = makeTestStore(m_tmp.path());
    QVERIFY(m_store);
    for (const Person &p : kPersons) {
        // The nine bound values follow the column order, and ZT is the literal 0. Sex, birth date
        // and places are the same for all rows, so only the number and the two names tell the
        // persons apart.
        QVERIFY(m_store->ExecSql(
            QStringLiteral("INSERT INTO t_jbqk (RYID, IDCARD, XM, ZYM, XB, CSRQ, JG, CSD, RCLX, ZT) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {p.ryid, QString::fromUtf8(p.idCard), QString::fromUtf8(p.name), QString::fromUtf8(p.formerName),
             QStringLiteral("男"), QDate(1990, 3, 7), QStringLiteral("北京市 东城区"), QStringLiteral(" "), p.rclx}));
    }
    m_ctx.AppDir = m_tmp.path();
    m_ctx.store = m_store.get();
    m_ctx.prompt = &m_prompt;
}

void TestPersonSearchDialog::init()
{
    // 3 is the category the dialog is limited to, the RCLX of six of the seven seeded rows.
    m_dialog = std::make_unique<PersonSearchDialog>(m_ctx, 3);
    m_dialog->show();
    // The focus checks need an active window; without one QApplication::focusWidget() is null.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void TestPersonSearchDialog::cleanup()
{
    m_dialog.reset();
}

// Finds the RYID column by its header, so the tests do not depend on its position, and returns the
// keys of the rows in the grid.
QStringList TestPersonSearchDialog::listed() const
{
    const QAbstractItemModel *model = grid()->model();
    int ryid = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("RYID"))
            ryid = c;
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, ryid).data().toString();
    // Sorted as text, so a comparison tells which persons are listed but not in what order. Keys
    // of two digits would sort before "2", which matters if persons are added.
    out.sort();
    return out;
}

void TestPersonSearchDialog::opensEmptyWithColumns()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("查找信息"));
    QCOMPARE(m_dialog->size(), QSize(645, 670));
    QCOMPARE(m_dialog->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), searchBox());
    // At most 20 GBK bytes: ten Chinese characters.
    for (QChar c : QStringLiteral("一二三四五六七八九十百")) {
        // The QTest typing helpers work from Latin characters, so Chinese text is sent as key
        // events that carry the character as their text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(searchBox(), &press);
    }
    // Eleven characters were typed, two GBK bytes each. Ten make exactly 20 bytes; the eleventh
    // would make 22 and is dropped.
    QCOMPARE(searchBox()->text(), QStringLiteral("一二三四五六七八九十"));
    searchBox()->clear();
    for (const char *name : {"btnQuery", "BtnSel", "BtnAll", "BtnClose"})
        QVERIFY2(m_dialog->findChild<QPushButton *>(QLatin1String(name)), name);

    // The seven listed columns are shown; the key the form loads the choice by is hidden.
    const QAbstractItemModel *model = grid()->model();
    QCOMPARE(model->columnCount(), 8);
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("RYID"));
    QVERIFY(grid()->isColumnHidden(7));
    const QStringList titles = {QStringLiteral("身份证号"), QStringLiteral("姓名"),     QStringLiteral("曾用名"),
                                QStringLiteral("性别"),     QStringLiteral("出生日期"), QStringLiteral("籍贯"),
                                QStringLiteral("出生地")};
    QStringList shown;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid()->isColumnHidden(c))
            shown << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, titles);
    QCOMPARE(grid()->columnWidth(0), 185);
    QCOMPARE(grid()->columnWidth(3), 45);
}

void TestPersonSearchDialog::allListsOnlyTheCategory()
{
    // Person 10 must be missing here: it has the number and name of person 1 but belongs to
    // category 5.
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("BtnAll")), Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                    QStringLiteral("5"), QStringLiteral("6")}));
    // listed() hides the order, so the first row is checked by itself.
    QCOMPARE(grid()->model()->index(0, 0).data().toString(), QStringLiteral("110101199003071234"));
    QCOMPARE(grid()->model()->index(0, 4).data().toString(), QStringLiteral("1990-03-07"));
}

// The text is looked for as a substring of the number, the name and the former name. Where a row
// holds a pattern character, the expected keys differ from what a wildcard would give.
void TestPersonSearchDialog::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ryids");
    // Both names of person 1 contain the text, yet the person is listed once.
    QTest::newRow("part of name and former name") << QStringLiteral("张") << QStringList{QStringLiteral("1")};
    QTest::newRow("former name only") << QStringLiteral("老三") << QStringList{QStringLiteral("1")};
    QTest::newRow("last digits of number") << QStringLiteral("1234") << QStringList{QStringLiteral("1")};
    QTest::newRow("passport") << QStringLiteral("e509") << QStringList{QStringLiteral("2")};
    QTest::newRow("letter case ignored") << QStringLiteral("xYZ") << QStringList{QStringLiteral("5")};
    // As a wildcard this would list all six persons. Taken literally it is found in the former
    // name of person 3 and the number of person 4.
    QTest::newRow("percent is literal") << QStringLiteral("%") << QStringList{QStringLiteral("3"), QStringLiteral("4")};
    QTest::newRow("underscore is literal") << QStringLiteral("_") << QStringList{QStringLiteral("3")};
    // As a pattern this would also match "abc" of person 5 and "a\b" of person 6, since letter
    // case is ignored.
    QTest::newRow("wildcards together") << QStringLiteral("A%B") << QStringList{QStringLiteral("4")};
    QTest::newRow("backslash is literal") << QStringLiteral("\\") << QStringList{QStringLiteral("6")};
    // The text has to be compared as data. Read as SQL, its condition would be true for every row.
    QTest::newRow("quote is harmless") << QStringLiteral("' OR 1=1 --") << QStringList();
    // The leading space is part of the search, and no name has a space before this character.
    QTest::newRow("untrimmed") << QStringLiteral(" 李") << QStringList();
    QTest::newRow("no match") << QStringLiteral("不存在") << QStringList();
}

void TestPersonSearchDialog::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, ryids);
    // The same listing by button, F3 and Enter in the search box.
    QLineEdit *box = searchBox();
    // Listing all six first means a search that does nothing cannot pass, as no data row expects
    // more than two persons. It also gives each of the three triggers the same start.
    const auto reset = [&] {
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("BtnAll")), Qt::LeftButton);
        box->setText(text);
    };
    reset();
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
    QCOMPARE(listed(), ryids);
    // The text stays selected after a search, so typing the next one replaces it.
    QCOMPARE(box->selectedText(), text);
    reset();
    QTest::keyClick(box, Qt::Key_F3);
    QCOMPARE(listed(), ryids);
    reset();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(listed(), ryids);
    // Enter in the search box only searches; it must not accept the dialog as Enter in the grid
    // does.
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->choice());
}

void TestPersonSearchDialog::emptySearchDoesNothing()
{
    m_dialog->btnAllClick();
    QCOMPARE(m_dialog->rowCount(), 6);
    // The box of a fresh dialog is empty, so neither key may run a search or clear the six rows
    // already listed.
    QTest::keyClick(searchBox(), Qt::Key_F3);
    QTest::keyClick(searchBox(), Qt::Key_Return);
    QCOMPARE(m_dialog->rowCount(), 6);
}

void TestPersonSearchDialog::arrowsInSearchBoxMoveTheGrid()
{
    m_dialog->btnAllClick();
    searchBox()->setFocus();
    QCOMPARE(m_dialog->currentRow(), 0);
    QTest::keyClick(searchBox(), Qt::Key_Down);
    QTest::keyClick(searchBox(), Qt::Key_Down);
    QCOMPARE(m_dialog->currentRow(), 2);
    QTest::keyClick(searchBox(), Qt::Key_Up);
    QCOMPARE(m_dialog->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), searchBox());
    // Ten steps down from row 1 stop at row 5, the last of six, and ten steps up stop at row 0:
    // the selection does not wrap around.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(searchBox(), Qt::Key_Down);
    QCOMPARE(m_dialog->currentRow(), 5);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(searchBox(), Qt::Key_Up);
    QCOMPARE(m_dialog->currentRow(), 0);
}

// Each tag selects one branch in chooseKeys(); "button" is handled by the final else.
void TestPersonSearchDialog::chooseKeys_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F5 in search box") << QStringLiteral("f5box");
    QTest::newRow("F5 in grid") << QStringLiteral("f5grid");
    QTest::newRow("Enter in grid") << QStringLiteral("enter");
    QTest::newRow("double-click") << QStringLiteral("double");
    QTest::newRow("button") << QStringLiteral("button");
}

void TestPersonSearchDialog::chooseKeys()
{
    QFETCH(QString, how);
    // All six birth dates contain a "0" too, so a count of three also shows that the date is not
    // searched.
    searchBox()->setText(QStringLiteral("0"));
    m_dialog->btnQueryClick(); // numbers holding "0": persons 1, 2 and 3
    QCOMPARE(m_dialog->rowCount(), 3);
    // Moving off row 0 catches a choice that takes the first row instead of the current one.
    QTest::keyClick(searchBox(), Qt::Key_Down);
    const int row = m_dialog->currentRow();
    QCOMPARE(row, 1);
    const QAbstractItemModel *model = grid()->model();
    const QString idCard = model->index(row, 0).data().toString();

    if (how == QLatin1String("f5box")) {
        QTest::keyClick(searchBox(), Qt::Key_F5);
    } else if (how == QLatin1String("f5grid")) {
        QTest::keyClick(grid(), Qt::Key_F5);
    } else if (how == QLatin1String("enter")) {
        grid()->setFocus();
        QTest::keyClick(grid(), Qt::Key_Return);
    } else if (how == QLatin1String("double")) {
        const QRect cell = grid()->visualRect(model->index(row, 1));
        // An item view reports a double-click only on the index that was pressed before, so a
        // single click comes first. Mouse events go to the viewport, whose coordinates
        // visualRect() uses.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("BtnSel")), Qt::LeftButton);
    }
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    // QVERIFY returns on failure, so the optional is not dereferenced below while empty.
    QVERIFY(m_dialog->choice());
    // The expected key comes from the store, not from the hidden grid column. The category is
    // needed because a number alone can belong to two rows, as with persons 1 and 10.
    const QString ryid =
        m_store->SqlScalar(QStringLiteral("SELECT RYID FROM t_jbqk WHERE IDCARD = ? AND RCLX = 3"), {idCard});
    QCOMPARE(*m_dialog->choice(), ryid.toLongLong());
}

void TestPersonSearchDialog::chooseNeedsARow()
{
    // Nothing has been listed yet, so F5, Enter in the grid and the button all find no current row
    // and must leave the dialog open.
    QTest::keyClick(searchBox(), Qt::Key_F5);
    QTest::keyClick(grid(), Qt::Key_Return);
    m_dialog->BtnSelClick();
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->choice());

    // The same must hold after a search that finds nobody.
    searchBox()->setText(QStringLiteral("不存在"));
    QTest::keyClick(searchBox(), Qt::Key_Return);
    QTest::keyClick(searchBox(), Qt::Key_F5);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(!m_dialog->choice());
}

void TestPersonSearchDialog::escapeClosesWithoutChoice()
{
    m_dialog->btnAllClick();
    QTest::keyClick(grid(), Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->choice());

    // The rejected dialog is shown again to try the second way out, the close button.
    m_dialog->show();
    m_dialog->btnAllClick();
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("BtnClose")), Qt::LeftButton);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(!m_dialog->choice());
}

void TestPersonSearchDialog::modalChoice()
{
    // Drops the dialog made by init(), so that the one opened by choose() is the only one.
    m_dialog.reset();
    // Drive the modal loop from inside: list everything, step down once, choose.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<PersonSearchDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("Edit_IDCARD"));
        // Only person 1 matches this text, so F5 takes the single row and choose() returns 1.
        box->setText(QStringLiteral("张"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_F5);
    });
    // choose() blocks in its own event loop, which is what fires the zero timer; the timer
    // therefore has to be set before the call.
    const std::optional<qint64> chosen = PersonSearchDialog::choose(m_ctx, 3);
    QVERIFY(chosen);
    QCOMPARE(*chosen, 1);

    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Leaving by Escape gives an empty optional, not a key of 0.
    QVERIFY(!PersonSearchDialog::choose(m_ctx, 3));
}

QTEST_MAIN(TestPersonSearchDialog)
#include "tst_personsearchdialog.moc"
