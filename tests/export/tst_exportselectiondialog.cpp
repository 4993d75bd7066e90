/*
 * Drives the export selection dialog against a store with four persons, three of them inside the
 * filter. Each test builds its own dialog, calls LoadCandidates() with a where clause, and mostly
 * shows the dialog before looking at its widgets by object name. The tests cover which categories
 * appear, how ticks are changed by keyboard and reported, which ways of closing work, and how a
 * failed load is passed on. The database is read back to show that the dialog itself leaves ZT
 * alone.
 */
#include "export/ExportSelectionDialog.h"

#include "shell/AppContext.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class TestExportSelectionDialog : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsOnlyCategoriesWithCandidates();
    void choiceIsKeptForTheExport_data();
    void choiceIsKeptForTheExport();
    void onlyTheButtonsClose();
    void loadFailureGivesTheStoreError();

private:
    // ZT defaults to 1, the value the choice test expects to find unchanged afterwards.
    void addPerson(qint64 ryid, int rclx, const QString &idcard, const QString &xm, int zt = 1);
    int zt(qint64 ryid);

};

// Covers categories 1, 3 and 7, but init() adds nobody to category 1. That tests an allowed but
// empty category as well as person 4's category 5, which the filter excludes.
const QString scopeFilter = QStringLiteral(" Where 1=1 and rclx in (1,3,7)");

void TestExportSelectionDialog::init()
{
    QVERIFY(openFixture());
    addPerson(1, 3, QStringLiteral("110101198001010011"), QStringLiteral("张三"));
    addPerson(2, 3, QStringLiteral("110101198001010022"), QStringLiteral("李四"));
    addPerson(3, 7, QStringLiteral("G12345678"), QStringLiteral("王五"));
    // Out of scope: must not show although marked.
    addPerson(4, 5, QStringLiteral("110101198001010044"), QStringLiteral("赵六"));
}

void TestExportSelectionDialog::cleanup()
{
    closeFixture();
}

void TestExportSelectionDialog::addPerson(qint64 ryid, int rclx, const QString &idcard, const QString &xm, int zt)
{
    // QVERIFY in a helper returns only from the helper: a failed insert marks the test as failed,
    // but the caller carries on.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, JG, RCLX, ZT) "
                                            "values (?, ?, ?, ?, ?, ?, ?)"),
                             {ryid, idcard, xm, QStringLiteral("男"), QStringLiteral("北京 东城"), rclx, zt}));
}

int TestExportSelectionDialog::zt(qint64 ryid)
{
    // Asks the store, not the dialog, so a write made by the dialog would show up here.
    return m_store->SqlScalar(QStringLiteral("select ZT from t_jbqk where RYID=?"), {ryid}).toInt();
}

void TestExportSelectionDialog::showsOnlyCategoriesWithCandidates()
{
    ExportSelectionDialog dlg(m_ctx);
    QVERIFY(dlg.LoadCandidates(scopeFilter));
    dlg.show();
    // isVisible() is true only once the parents are shown too, and the layout positions compared
    // below need a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QCOMPARE(dlg.windowTitle(), QStringLiteral("导出数据选择"));
    // Listed in grid order, since label numbers don't follow grid numbers: DBGridEh3 belongs to
    // RzLabel2, DBGridEh7 to RzLabel7, and there is no RzLabel5.
    const QStringList labels = {QStringLiteral("RzLabel40"), QStringLiteral("RzLabel1"), QStringLiteral("RzLabel2"),
                                QStringLiteral("RzLabel3"),  QStringLiteral("RzLabel4"), QStringLiteral("RzLabel6"),
                                QStringLiteral("RzLabel7"),  QStringLiteral("RzLabel8"), QStringLiteral("RzLabel9"),
                                QStringLiteral("RzLabel10"), QStringLiteral("RzLabel11")};
    for (int n = 1; n <= 11; ++n) {
        auto *label = dlg.findChild<QLabel *>(labels.at(n - 1));
        auto *grid = dlg.findChild<QTableView *>(QStringLiteral("DBGridEh%1").arg(n));
        // findChild() gives null when name or type doesn't match, so this has to come before the
        // pointers are used.
        QVERIFY(label && grid);
        const bool expected = n == 3 || n == 7;
        QCOMPARE(label->isVisible(), expected);
        QCOMPARE(grid->isVisible(), expected);
    }
    auto *heading = dlg.findChild<QLabel *>(QStringLiteral("RzLabelHeading"));
    QVERIFY(heading->text().startsWith(
        QStringLiteral("以下人才信息将被导出，请在此确认。（通过状态列的单选按钮可选择是否导出）")));
    auto *label3 = dlg.findChild<QLabel *>(QStringLiteral("RzLabel2"));
    QCOMPARE(label3->text(), QStringLiteral("高层次专业技术人才"));
    // Hidden pairs take no room: category 3 closes up under the heading.
    QCOMPARE(label3->geometry().top(), heading->geometry().bottom() + 1);

    auto *grid3 = dlg.findChild<QTableView *>(QStringLiteral("DBGridEh3"));
    QCOMPARE(grid3->model()->rowCount(), 2);
    QCOMPARE(grid3->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("状态"));
    // Column 2 holds the name and column 0 the tick. Row 1 being person 2 is what the keyboard
    // test relies on.
    QCOMPARE(grid3->model()->index(1, 2).data().toString(), QStringLiteral("李四"));
    QCOMPARE(grid3->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(dlg.findChild<QTableView *>(QStringLiteral("DBGridEh7"))->model()->rowCount(), 1);
}

void TestExportSelectionDialog::choiceIsKeptForTheExport_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // Both buttons go through the same steps and must leave the same answer; only the dialog
    // result differs.
    QTest::newRow("confirm") << QStringLiteral("RzBitBtn_OK") << int(QDialog::Accepted);
    QTest::newRow("cancel") << QStringLiteral("RzBitBtn_Cancel") << int(QDialog::Rejected);
}

// Keyboard only: Space on the 状态 cell of the last row, then straight to a button. The dialog
// writes nothing; the export stores the marks from its answer.
void TestExportSelectionDialog::choiceIsKeptForTheExport()
{
    QFETCH(QString, button);
    QFETCH(int, result);

    ExportSelectionDialog dlg(m_ctx);
    QVERIFY(dlg.LoadCandidates(scopeFilter));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    auto *grid3 = dlg.findChild<QTableView *>(QStringLiteral("DBGridEh3"));
    grid3->setFocus();
    // Starts at row 0 in the tick column, so that one Key_Down lands on person 2's tick.
    grid3->setCurrentIndex(grid3->model()->index(0, 0));
    QTest::keyClick(grid3, Qt::Key_Down);
    QTest::keyClick(grid3, Qt::Key_Space);
    QCOMPARE(grid3->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QTest::keyClick(grid3, Qt::Key_Space);
    QCOMPARE(grid3->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Third press: unticked, ticked, unticked again. The odd count leaves person 2 out, which
    // shows in untickedPersons() below.
    QTest::keyClick(grid3, Qt::Key_Space);

    auto *btn = dlg.findChild<QPushButton *>(button);
    btn->setFocus();
    QTest::keyClick(btn, Qt::Key_Space);
    QCOMPARE(dlg.result(), result);
    QVERIFY(!dlg.isVisible());
    // Read after the dialog has closed: the answer must outlive it, on cancel as well.
    QCOMPARE(dlg.untickedPersons(), QList<qint64>{2});
    // The list spans both grids, 1 and 2 from category 3 and 3 from category 7, and still includes
    // the unticked person 2.
    QCOMPARE(dlg.listedPersons(), (QList<qint64>{1, 2, 3}));
    for (qint64 ryid : {1, 2, 3})
        QCOMPARE(zt(ryid), 1);
}

void TestExportSelectionDialog::onlyTheButtonsClose()
{
    ExportSelectionDialog dlg(m_ctx);
    QVERIFY(dlg.LoadCandidates(scopeFilter));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // QDialog rejects on Escape by default, so staying visible shows that the dialog overrides
    // this.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    // close() returns false when the widget refuses the close event, so this covers closing by the
    // window system too.
    QVERIFY(!dlg.close());
    QVERIFY(dlg.isVisible());
    // The confirm handler still has to get through, although close() has just been refused.
    dlg.RzBitBtn_OKClick();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestExportSelectionDialog::loadFailureGivesTheStoreError()
{
    ExportSelectionDialog dlg(m_ctx);
    QString error;
    // The unknown column makes the query itself fail. That must be told apart from a filter
    // without matches, hence the false return together with an error text.
    QVERIFY(!dlg.LoadCandidates(QStringLiteral(" Where NoSuchColumn=1"), &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestExportSelectionDialog)
#include "tst_exportselectiondialog.moc"
