/*
 * Checks the export of a chosen set of persons: which candidates a filter offers, which rows the
 * package statements give when they read the chosen persons from a temporary list, and how the ZT
 * marks are written for the final choice. Every test starts from the four persons init stores. The
 * list belongs to the connection that stored it, whereas the marks go into t_jbqk over a
 * connection of ExportMarks' own, so the later tests read and write through m_store while that
 * other connection works.
 */
#include "export/ExportMarks.h"
#include "export/SelectedPersons.h"
#include "export/package/FileSet.h"

#include "store/Store.h"
#include "tests/support/StoreFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Has to open the fixture's store file, since ExportMarks is handed only the path and this key.
const QString Key = QStringLiteral("Test_Key_1234");
}

class TestSelectedPersons : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void candidates_data();
    void candidates();
    void sameRowsAsTheStoredMarks_data();
    void sameRowsAsTheStoredMarks();
    void readOnlyConnectionsHoldTheList();
    void marksEndAsChosen();
    void marksOfPersonsSavedMeanwhileStay();
    void savesGoThroughWhileMarksAreStored();

private:
    QStringList column(const QString &sql, Store *store = nullptr);
    int zt(qint64 ryid);
};

// Persons stored out of RYID order across categories 3, 5 and 7; 30 and 10 have change records.
void TestSelectedPersons::init()
{
    QVERIFY(openFixture());
    // Each pair is RYID and RCLX. Every person gets two t_gzjl rows, so a statement over that
    // table should give twice as many rows as persons; 40 is the one person outside the scope
    // (3,7).
    for (const auto &[ryid, rclx] : {std::pair{30, 3}, std::pair{10, 7}, std::pair{20, 3}, std::pair{40, 5}}) {
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT) values (?, ?, ?, ?, 0)"),
                                 {ryid, QStringLiteral("P%1").arg(ryid), QStringLiteral("名%1").arg(ryid), rclx}));
        for (int n = 0; n < 2; ++n)
            QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_gzjl (RYID, IDCARD, RCLX, ZW) values (?, ?, ?, ?)"),
                                     {ryid, QStringLiteral("P%1").arg(ryid), rclx, QStringLiteral("职%1").arg(n)}));
    }
    m_store->MarkChanged(QStringLiteral("RYXX"), 30);
    m_store->MarkChanged(QStringLiteral("RYXX"), 10);
}

void TestSelectedPersons::cleanup()
{
    closeFixture();
}

// Keeps the first value of each row in the query's order, so comparing two results checks order
// and count as well. A failed query gives the same empty list as one without rows.
QStringList TestSelectedPersons::column(const QString &sql, Store *store)
{
    QStringList values;
    const auto rows = (store ? store : m_store.get())->query(sql);
    if (rows)
        for (const QVariantList &row : rows->rows)
            values << row.value(0).toString();
    return values;
}

int TestSelectedPersons::zt(qint64 ryid)
{
    return m_store->SqlScalar(QStringLiteral("select ZT from t_jbqk where RYID=?"), {ryid}).toInt();
}

void TestSelectedPersons::candidates_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QList<qint64>>("ryids");
    QTest::newRow("full") << false << QStringLiteral("(3,7)") << QList<qint64>{10, 20, 30};
    // Person 20 is in scope by RCLX 3 but has no change record, so the incremental filter leaves
    // it out.
    QTest::newRow("incremental") << true << QStringLiteral("(3,7)") << QList<qint64>{10, 30};
    QTest::newRow("none in scope") << false << QStringLiteral("(9999)") << QList<qint64>{};
}

void TestSelectedPersons::candidates()
{
    QFETCH(bool, incremental);
    QFETCH(QString, scope);
    const auto ryids = candidatePersons(*m_store, exportFilter(incremental, scope), scope);
    // Finding nobody is still a result, as the case without anyone in scope shows; only a failing
    // statement, such as the unknown column below, gives none.
    QVERIFY(ryids);
    QTEST(*ryids, "ryids");
    QVERIFY(!candidatePersons(*m_store, QStringLiteral(" Where NoSuchColumn=1"), scope));
}

void TestSelectedPersons::sameRowsAsTheStoredMarks_data()
{
    QTest::addColumn<bool>("incremental");
    QTest::addColumn<QList<qint64>>("selected");
    QTest::newRow("full, all") << false << QList<qint64>{10, 20, 30};
    QTest::newRow("full, one unticked") << false << QList<qint64>{10, 30};
    QTest::newRow("incremental") << true << QList<qint64>{10, 30};
    QTest::newRow("nobody") << false << QList<qint64>{};
}

// The package reads the list instead of the marks: the same rows in the same order as the
// statements with the marks stored.
void TestSelectedPersons::sameRowsAsTheStoredMarks()
{
    QFETCH(bool, incremental);
    QFETCH(QList<qint64>, selected);
    const QString filter = exportFilter(incremental, QStringLiteral("(3,7)"));
    for (qint64 ryid : selected)
        QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set ZT=1 where RYID=?"), {ryid}));
    // Person 40, outside the scope, is marked from an earlier export.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set ZT=1 where RYID=40")));
    QVERIFY(storeSelectedPersons(*m_store, selected));
    for (int index : {5, 7}) {
        const ExportFile &file = exportFileSet().at(index);
        const QStringList byList = column(exportStatement(file, selectedPersonFilter(filter)));
        QCOMPARE(byList, column(exportStatement(file, PersonFilter(filter))));
        // For the choice {10, 30} the sizes must be 4 for file 5 and 2 for file 7. Without this
        // check two empty results would pass as equal.
        QCOMPARE(byList.size(), int(selected.size()) * (index == 5 ? 2 : 1));
    }
    // A person stored afterwards is not part of the package.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX, ZT) values (5, 'P5', 3, 1)")));
    // P5 has ZT 1 and RCLX 3, so the marks alone would let it into a full export; the list was
    // stored before it came.
    QVERIFY(!column(exportStatement(exportFileSet().at(7), selectedPersonFilter(filter))).contains(QStringLiteral("P5")));
}

void TestSelectedPersons::readOnlyConnectionsHoldTheList()
{
    std::unique_ptr<Store> reader = Store::open(m_store->path(), QStringLiteral("Test_Key_1234"), Store::Mode::ReadOnly);
    QVERIFY(reader);
    // 30 is passed twice and out of order; the list holds it once and gives 10 first. A read-only
    // connection can hold it because SQLite keeps temp tables outside the database file.
    QVERIFY(storeSelectedPersons(*reader, {30, 10, 30}));
    QCOMPARE(column(QStringLiteral("select RYID from temp.export_persons"), reader.get()),
             (QStringList{QStringLiteral("10"), QStringLiteral("30")}));
    // Each connection has its own list; storing again replaces it.
    QVERIFY(storeSelectedPersons(*reader, {20}));
    QCOMPARE(column(QStringLiteral("select RYID from temp.export_persons"), reader.get()), QStringList{QStringLiteral("20")});
    QVERIFY(column(QStringLiteral("select RYID from temp.export_persons")).isEmpty());
    dropSelectedPersons(*reader);
    QVERIFY(column(QStringLiteral("select RYID from temp.export_persons"), reader.get()).isEmpty());
}

void TestSelectedPersons::marksEndAsChosen()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set ZT=1 where RYID in (20, 40)")));
    // The marks are written on a connection of their own: the counting trigger is a stored one.
    QVERIFY(m_store->ExecSql(QStringLiteral("create table rewrites (RYID INTEGER)")));
    QVERIFY(m_store->ExecSql(QStringLiteral("create trigger counted after update of ZT on t_jbqk "
                                            "begin insert into rewrites values (new.RYID); end")));
    ExportMarks marks;
    QSignalSpy finished(&marks, &ExportMarks::finished);
    // Ticked persons come first, then unticked ones: 20, marked above, must fall back to 0.
    marks.start(m_store->path(), Key, {10, 30, 40}, {20}, false);
    QVERIFY(marks.isRunning());
    QVERIFY(finished.wait());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!marks.isRunning());
    QCOMPARE(zt(10), 1);
    QCOMPARE(zt(20), 0);
    QCOMPARE(zt(30), 1);
    QCOMPARE(zt(40), 1);
    // Person 40 held its mark already and was not rewritten.
    QCOMPARE(column(QStringLiteral("select RYID from rewrites order by RYID")),
             (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
    QVERIFY(!m_store->inTransaction());
}

// A person saved while the package was on its way has a fresh change record; its save's mark
// is the one that stays.
void TestSelectedPersons::marksOfPersonsSavedMeanwhileStay()
{
    // Moves init's change records to another name, so that the RYXX record made next for person 30
    // is the only fresh one.
    QVERIFY(m_store->ExecSql(QStringLiteral("update chgrecord set TableName='RYXX_EXPORTING'")));
    m_store->MarkChanged(QStringLiteral("RYXX"), 30);
    ExportMarks marks;
    QSignalSpy finished(&marks, &ExportMarks::finished);
    // With the last argument true, 30 keeps the ZT 0 from init because of its fresh record; 10,
    // whose record was renamed, and 20, which has none, are marked.
    marks.start(m_store->path(), Key, {10, 20, 30}, {}, true);
    QVERIFY(finished.wait());
    QCOMPARE(zt(10), 1);
    QCOMPARE(zt(20), 1);
    QCOMPARE(zt(30), 0);
}

// The marks of a large office take many steps; saves in the window go through between them
// (none runs into the busy timeout), and the marks end as chosen all the same.
void TestSelectedPersons::savesGoThroughWhileMarksAreStored()
{
    constexpr int persons = 20000;
    {
        // One transaction spares a commit for each of the 20000 rows. It must end before the marks
        // start, as SQLite lets only one connection write at a time.
        Transaction transaction(*m_store);
        for (int ryid = 1000; ryid < 1000 + persons; ++ryid)
            QVERIFY(
                m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, ZT, BZ) "
                                                "values (?, ?, ?, 3, 0, ?)"),
                                 {ryid, QStringLiteral("Q%1").arg(ryid), QStringLiteral("名"), QString(400, u'备')}));
        QVERIFY(transaction.commit());
    }
    QList<qint64> ticked;
    for (int ryid = 1000; ryid < 1000 + persons; ++ryid)
        ticked << ryid;
    ExportMarks marks;
    QSignalSpy finished(&marks, &ExportMarks::finished);
    marks.start(m_store->path(), Key, ticked, {}, false);
    int saves = 0;
    // Each turn is one whole save. The qWait at its end runs the event loop, through which
    // finished can arrive and end the loop.
    while (marks.isRunning() && finished.isEmpty()) {
        Transaction save(*m_store);
        QVERIFY2(save.isActive(), qPrintable(m_store->lastError()));
        QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set XM=? where RYID=20"),
                                 {QStringLiteral("改%1").arg(saves)}));
        QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 20));
        QVERIFY2(save.commit(), qPrintable(m_store->lastError()));
        ++saves;
        QTest::qWait(10);
    }
    // Waits only while the signal is still to come; waiting after it arrived would time out.
    QVERIFY(finished.size() == 1 || finished.wait());
    QVERIFY(saves > 1);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_jbqk where ZT=1")), QString::number(persons));
}

// The signal waits above need an event loop but no window system, hence the guiless main.
QTEST_GUILESS_MAIN(TestSelectedPersons)
#include "tst_selectedpersons.moc"
