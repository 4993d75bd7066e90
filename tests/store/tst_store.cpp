/*
 * Exercises the store's SQL helpers against a fresh database for each test: execution, lookups,
 * parameter binding, the person counter, change marks, queries and transactions. Much of it pins
 * what callers see on failure, since the helpers report it differently: false, true, empty text, 0
 * or an empty result. Several tests follow a failure with a working statement or a check of
 * inTransaction(), to show that the connection is still usable and no transaction was left open.
 * Tests share nothing but the two members that init() fills and cleanup() releases.
 */
#include "store/Store.h"

#include "store/Schema.h"
#include "tests/support/TestStore.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStoreHelpers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and every data row, so rows
    // inserted by one case can't affect the counts in the next.
    void init();
    void cleanup();

    void execSqlFailureLeavesConnectionUsable();
    void sqlExistsCountsFailureAsFound();
    void sqlScalarGivesEmptyTextForNoneNullAndFailure();
    void rejectsWrongParameterCountAndSecondStatement();
    void valuesAreBoundByType();
    void textEqualityIgnoresCase();
    void nextPersonIdCreatesMissingCounter();
    void nextPersonIdCounter_data();
    void nextPersonIdCounter();
    void nextPersonIdFailsWithoutConfig();
    void markChangedKeepsOneRowPerKey();
    void queryGivesColumnsKindsAndRows();
    void transactions();
    void logTimeFilledByDefault();

private:
    // Owned here and deleted in cleanup(); a pointer lets each test have a new directory. It must
    // outlive m_store, which is opened on its path.
    QTemporaryDir *m_dir = nullptr;
    std::unique_ptr<Store> m_store;
};

void TestStoreHelpers::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_store = makeTestStore(m_dir->path());
    QVERIFY(m_store);
}

void TestStoreHelpers::cleanup()
{
    // The store goes first, so the directory is removed only after the store that was opened in it
    // has been destroyed.
    m_store.reset();
    delete m_dir;
    m_dir = nullptr;
}

void TestStoreHelpers::execSqlFailureLeavesConnectionUsable()
{
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into no_such_table values (1)")));
    QVERIFY(m_store->lastError().contains(QLatin1String("no_such_table")));
    // A key violation fails as a whole and changes nothing.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (SerialID, RYID) values (5, 1)")));
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into t_xxjl (SerialID, RYID) values (5, 2)")));
    // The count is still 1: the second insert reused SerialID 5 and left no row behind, even
    // though its RYID differed.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from t_xxjl")), QStringLiteral("1"));
    QVERIFY(!m_store->ExecSql(QStringLiteral("this is not sql")));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values (?, ?)"),
                             {QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(
        m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName=?"), {QStringLiteral("a")}),
        QStringLiteral("b"));
    QVERIFY(!m_store->inTransaction());
}

// A true result means "found or could not tell". Code that inserts when SqlExists() is false
// therefore doesn't insert after a failed check, but true alone is no proof that a row exists.
void TestStoreHelpers::sqlExistsCountsFailureAsFound()
{
    QVERIFY(m_store->SqlExists(QStringLiteral("select 1 from no_such_table")));
    // The table is empty, yet the answer is true: one placeholder with no values is an error, and
    // errors count as found. The next line shows the same table giving false when the statement is
    // well formed.
    QVERIFY(m_store->SqlExists(QStringLiteral("select 1 from config where ConfigName=?"), {}));
    QVERIFY(!m_store->SqlExists(QStringLiteral("select 1 from config")));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName) values ('x')")));
    QVERIFY(m_store->SqlExists(QStringLiteral("select 1 from config")));
}

// No row, a NULL value and a failed statement all come back as empty text, so a caller that must
// tell them apart needs query() or a prepared statement. Non-text results are converted, as 42
// becomes "42".
void TestStoreHelpers::sqlScalarGivesEmptyTextForNoneNullAndFailure()
{
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config")), QString());
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('n', NULL)")));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config")), QString());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select x from no_such_table")), QString());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select 42")), QStringLiteral("42"));
}

void TestStoreHelpers::rejectsWrongParameterCountAndSecondStatement()
{
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into config (ConfigName) values (?)")));
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into config (ConfigName) values (?)"),
                              {QStringLiteral("a"), QStringLiteral("b")}));
    // A second statement would otherwise be dropped without a word.
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into config (ConfigName) values ('a'); delete from config")));
    // Zero rows shows that the two-statement text was refused as a whole; its first insert did not
    // run either.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from config")), QStringLiteral("0"));
    // A closing semicolon followed by blanks is not a second statement and must be accepted.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName) values ('a');  ")));
}

void TestStoreHelpers::valuesAreBoundByType()
{
    // One value per binding rule. A null QString is stored as empty text, whereas an invalid QDate
    // and an invalid QVariant become NULL. Booleans become 0 or 1, and dates become ISO-style text
    // with a space before the time. The byte array is given its length because it starts with a
    // zero byte, which would otherwise end it at once.
    const QVariantList values{QStringLiteral("甲"),
                              QString(),
                              true,
                              7,
                              QDate(1899, 12, 30),
                              QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)),
                              QDate(),
                              QVariant(),
                              QByteArray("\x00\xff", 2)};
    // The columns have no declared type, so SQLite applies no conversion of its own and the values
    // read back show what the binding chose.
    QVERIFY(m_store->ExecSql(QStringLiteral("create table b (t, e, f, i, d, dt, nd, nv, bl)")));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into b values (?, ?, ?, ?, ?, ?, ?, ?, ?)"), values));
    const auto rows =
        m_store->query(QStringLiteral("select t, e, typeof(e), f, i, d, dt, nd is null, nv is null, bl from b"));
    QVERIFY(rows && rows->rows.size() == 1);
    const QVariantList row = rows->rows.first();
    QCOMPARE(row.at(0), QVariant(QStringLiteral("甲")));
    QCOMPARE(row.at(1), QVariant(QString()));
    // Comparing with QString() can't settle this, since QCOMPARE treats null and empty strings as
    // equal; typeof() asks the database itself.
    QCOMPARE(row.at(2).toString(), QStringLiteral("text")); // empty text, not NULL
    QCOMPARE(row.at(3), QVariant(qlonglong(1)));
    QCOMPARE(row.at(4), QVariant(qlonglong(7)));
    QCOMPARE(row.at(5), QVariant(QStringLiteral("1899-12-30")));
    QCOMPARE(row.at(6), QVariant(QStringLiteral("2024-02-29 13:05:09")));
    QCOMPARE(row.at(7), QVariant(qlonglong(1)));
    QCOMPARE(row.at(8), QVariant(qlonglong(1)));
    QCOMPARE(row.at(9), QVariant(QByteArray("\x00\xff", 2)));
}

void TestStoreHelpers::textEqualityIgnoresCase()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into yhxx (LoginCode) values ('Admin')")));
    // The query uses a plain "=", with no case folding in the statement or the parameter, so the
    // match has to come from the database side.
    QVERIFY(m_store->SqlExists(QStringLiteral("select 1 from yhxx where LoginCode=?"), {QStringLiteral("aDMIN")}));
    QVERIFY(m_store->ExecSql(
        QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX) values (1, '11010519491231002x', 2)")));
    QVERIFY(m_store->SqlExists(QStringLiteral("select 1 from t_jbqk where IDCARD=? and RCLX=?"),
                               {QStringLiteral("11010519491231002X"), 2}));
    // The same card number with another RCLX must not match, which shows that the second condition
    // still counts.
    QVERIFY(!m_store->SqlExists(QStringLiteral("select 1 from t_jbqk where IDCARD=? and RCLX=?"),
                                {QStringLiteral("11010519491231002X"), 6}));
}

// With no counter row the first call returns 1 and stores it. The second updates that row to 2,
// and the final count of 1 shows that no second row was added.
void TestStoreHelpers::nextPersonIdCreatesMissingCounter()
{
    QCOMPARE(m_store->NextPersonId(), 1);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName='人员编号'")),
             QStringLiteral("1"));
    QCOMPARE(m_store->NextPersonId(), 2);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName='人员编号'")),
             QStringLiteral("2"));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from config")), QStringLiteral("1"));
}

void TestStoreHelpers::nextPersonIdCounter_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("number") << QVariant(QStringLiteral("41")) << qint64(42) << QStringLiteral("42");
    // Text that isn't a number, empty text and NULL all count as 0, so the next number is 1 and
    // the stored value is repaired.
    QTest::newRow("non-numeric") << QVariant(QStringLiteral("abc")) << qint64(1) << QStringLiteral("1");
    QTest::newRow("empty") << QVariant(QString()) << qint64(1) << QStringLiteral("1");
    QTest::newRow("null") << QVariant() << qint64(1) << QStringLiteral("1");
    // -3 would lead to -2, which is not a usable number. The call returns 0, its failure value,
    // and leaves the stored text untouched.
    QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << qint64(0) << QStringLiteral("-3");
    // 2147483647 is the largest signed 32-bit value. The next would be 2147483648, so the call
    // fails with 0 and does not wrap or store anything.
    QTest::newRow("beyond 32 bits") << QVariant(QStringLiteral("2147483647")) << qint64(0)
                                    << QStringLiteral("2147483647");
}

void TestStoreHelpers::nextPersonIdCounter()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    QFETCH(QString, storedAfter);
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('人员编号', ?)"),
                             {stored}));
    QCOMPARE(m_store->NextPersonId(), expected);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName='人员编号'")),
             storedAfter);
    // Holds for the failing rows too: a refused number must not leave a transaction open behind
    // it.
    QVERIFY(!m_store->inTransaction());
}

void TestStoreHelpers::nextPersonIdFailsWithoutConfig()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("drop table config")));
    QCOMPARE(m_store->NextPersonId(), 0);
    QVERIFY(!m_store->inTransaction());
    // A write to another table still succeeds, so the failed counter call did not block the
    // connection.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 1)")));
}

void TestStoreHelpers::markChangedKeepsOneRowPerKey()
{
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 7));
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 7));
    // The table name is compared without regard to case, so "ryxx" with key 7 is the mark already
    // present. Marking an existing key again is a success, not an error.
    QVERIFY(m_store->MarkChanged(QStringLiteral("ryxx"), 7));
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 8));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from chgrecord where KeyV=7")), QStringLiteral("1"));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("2"));
    // A check that cannot run is a failure, not a row found.
    QVERIFY(m_store->ExecSql(QStringLiteral("drop table chgrecord")));
    // SqlExists() would answer true here, and reading that as "already marked" would lose the
    // change without notice. MarkChanged() has to report false instead.
    QVERIFY(!m_store->MarkChanged(QStringLiteral("RYXX"), 9));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select 5")), QStringLiteral("5"));
}

void TestStoreHelpers::queryGivesColumnsKindsAndRows()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, CSRQ, ZT, RCLX) values (?, ?, ?, ?, ?)"),
                             {3, QStringLiteral("A1"), QDate(1980, 1, 2), false, 5}));
    // count(*) is there to get a column with no declared type, which gives ColumnKind::Unknown. It
    // also folds the result into one row; with a single person stored, the plain columns can come
    // from that row only.
    const auto rows = m_store->query(QStringLiteral("select RYID, IDCARD, CSRQ, ZT, count(*) as n from t_jbqk"));
    QVERIFY(rows);
    QCOMPARE(rows->columns, (QStringList{QStringLiteral("RYID"), QStringLiteral("IDCARD"), QStringLiteral("CSRQ"),
                                         QStringLiteral("ZT"), QStringLiteral("n")}));
    QCOMPARE(rows->kinds, (QList<ColumnKind>{ColumnKind::Integer, ColumnKind::Text, ColumnKind::Date,
                                             ColumnKind::Boolean, ColumnKind::Unknown}));
    // Column lookup ignores case and gives -1 for an unknown name, so check the index before using
    // it.
    QCOMPARE(rows->indexOf(QStringLiteral("idcard")), 1);
    QCOMPARE(rows->indexOf(QStringLiteral("nope")), -1);
    QCOMPARE(rows->rows.size(), 1);
    // Rows carry the stored form, not the column's kind: a Date column yields text and a Boolean
    // column yields 0 or 1. Callers convert with the help of kinds.
    QCOMPARE(rows->rows.first().at(2), QVariant(QStringLiteral("1980-01-02")));
    QCOMPARE(rows->rows.first().at(3), QVariant(qlonglong(0)));
    QVERIFY(!m_store->query(QStringLiteral("select * from no_such_table")));

    Statement stmt = m_store->prepare(QStringLiteral("select IDCARD, ZYM from t_jbqk"));
    QVERIFY(stmt.isValid());
    QCOMPARE(stmt.step(), Statement::Step::Row);
    QCOMPARE(stmt.utf8(0).toByteArray(), QByteArray("A1"));
    QVERIFY(stmt.isNull(1));
    // utf8() gives an empty result for NULL, so isNull() is what separates NULL from empty text.
    QVERIFY(stmt.utf8(1).isEmpty());
    QCOMPARE(stmt.step(), Statement::Step::Done);
    QVERIFY(!m_store->prepare(QStringLiteral("select * from nowhere")).isValid());
}

void TestStoreHelpers::transactions()
{
    QVERIFY(m_store->begin());
    QVERIFY(m_store->inTransaction());
    // Transactions do not nest: a second begin() is refused and the first stays open.
    QVERIFY(!m_store->begin());
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 1)")));
    // NextPersonId() also works inside a caller's transaction and becomes part of it. The rollback
    // below removes the counter row it created, so the number 1 is free to be given out again.
    QCOMPARE(m_store->NextPersonId(), 1);
    QVERIFY(!m_store->ExecSql(QStringLiteral("insert into nowhere values (1)")));
    // A failed statement does not end the transaction; whoever began it must still commit or roll
    // back.
    QVERIFY(m_store->inTransaction());
    m_store->rollback();
    QVERIFY(!m_store->inTransaction());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("0"));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from config")), QStringLiteral("0"));
    {
        // Left without commit(), the guard rolls back at the end of its scope, so an early return
        // undoes the insert. The next block commits, and its row survives the guard's destruction.
        Transaction t(*m_store);
        QVERIFY(t.isActive());
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 2)")));
    }
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("0"));
    {
        Transaction t(*m_store);
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 3)")));
        QVERIFY(t.commit());
    }
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select KeyV from chgrecord")), QStringLiteral("3"));
    // With no transaction open, commit() reports failure.
    QVERIFY(!m_store->commit());
}

void TestStoreHelpers::logTimeFilledByDefault()
{
    // The stored time has whole seconds only. A row written at 10:00:05.900 reads back as
    // 10:00:05, earlier than the moment the test began; the one-second margin allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // TIME is left out of the column list, so its value has to come from the table's default.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, DO) "
                                            "values (?, ?, ?, ?, ?, ?, ?)"),
                             {1, QStringLiteral("X"), 2, QStringLiteral("admin"), QStringLiteral("管理员"),
                              QStringLiteral("管理员"), QStringLiteral("录入")}));
    const QString stored = m_store->SqlScalar(QStringLiteral("select TIME from t_logs"));
    // The parsed text carries no zone and is taken as local time, so a default written in UTC
    // would fail the range check wherever local time differs from UTC.
    const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(time.isValid(), qPrintable(stored));
    QVERIFY(time >= before && time <= QDateTime::currentDateTime().addSecs(1));
}

QTEST_GUILESS_MAIN(TestStoreHelpers)
#include "tst_store.moc"
