/*
 * Runs PersonRecords against a fixture store and reads the tables back with plain SQL to judge
 * what a save or a removal did. Qt Test calls init before a test function or data row and cleanup
 * after it, so nothing carries over and the first person saved gets id 1. Tests that need a stored
 * person go through storePerson, add rows with direct SQL, call save or remove, then compare
 * scalar results. A failing save is expected to leave no trace, while a failing removal keeps the
 * deletions that did succeed.
 */
#include "entry/PersonRecords.h"

#include "entry/CategoryCatalogue.h"
#include "shell/AppContext.h"
#include "store/Schema.h"
#include "tests/support/StoreFixture.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kNumber = u"110105194912310021"_s;
const QString kOtherNumber = u"320102198005061234"_s;

} // namespace

// The statements of a person save and deletion, run without a form.
class TestPersonRecords : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    // Qt Test finds these two by name among the private slots; renaming one would silently stop it
    // from running.
    void init();
    void cleanup();

    void savesNewPerson();
    void updatesStoredPerson();
    void failedSaveKeepsNothing_data();
    void failedSaveKeepsNothing();
    void removesAcrossSubRecordTables();
    void removeRunsEveryStatement();

private:
    // Answers one value as text, so counts and ids are compared with strings such as "1".
    QString scalar(const QString &sql, const QVariantList &params = {});
    // A stored person of category 1, saved through the records as the form would.
    qint64 storePerson(const QString &number);
    // A model over t_xxjl of personId with one pending row.
    static SubRecordRow newStudy(qint64 personId, const QString &number);

    // These three values come back in the log row of a save, in the order LOGINNAME, UserName,
    // PART.
    SessionInfo m_session{u"lr01"_s, u"王五"_s, u"录入员"_s};
    std::unique_ptr<PersonRecords> m_records;
};

void TestPersonRecords::init()
{
    // A failed check returns from init at once, leaving m_records empty; Qt Test then skips the
    // test function, so no test meets the null pointer.
    QVERIFY(openFixture());
    m_records = std::make_unique<PersonRecords>(*m_store, *findCategory(1), m_session);
}

void TestPersonRecords::cleanup()
{
    // The records were built on *m_store, so they go before the fixture closes it.
    m_records.reset();
    closeFixture();
}

QString TestPersonRecords::scalar(const QString &sql, const QVariantList &params)
{
    return m_store->SqlScalar(sql, params);
}

// Answers 0 when the save fails, which is why callers check the id before using it. The mode is
// left at its default.
qint64 TestPersonRecords::storePerson(const QString &number)
{
    PersonSave person;
    person.number = number;
    person.values = {{u"XM"_s, u"张三"_s}};
    const PersonSaveResult result = m_records->save(person);
    return result.saved ? result.personId : 0;
}

SubRecordRow TestPersonRecords::newStudy(qint64 personId, const QString &number)
{
    // Values pair with columns by position: personId goes to RYID, number to IDCARD, 1 to RCLX.
    // Changing one list means changing the other.
    return {u"t_xxjl"_s, {u"RYID"_s, u"IDCARD"_s, u"RCLX"_s, u"YX"_s}, {personId, number, 1, u"北大"_s}, std::nullopt};
}

void TestPersonRecords::savesNewPerson()
{
    PersonSave person;
    person.mode = PersonMode::New;
    person.number = kNumber;
    // The IDCARD entry contradicts person.number on purpose, to show which of the two is stored.
    person.values = {{u"XM"_s, u"张三"_s}, {u"CSRQ"_s, QDate(1949, 12, 31)}, {u"IDCARD"_s, u"不用"_s}};
    const PersonSaveResult result = m_records->save(person);
    QVERIFY2(result.saved, qPrintable(result.error));
    QCOMPARE(result.personId, 1);

    const auto rows = m_store->query(u"select * from t_jbqk"_s);
    QVERIFY(rows && rows->rows.size() == 1);
    const QVariantList &row = rows->rows.first();
    // Looks columns up by name, so the checks don't depend on the column order that select *
    // yields.
    auto at = [&](const QString &column) { return row.at(rows->indexOf(column)); };
    // The save's own number, category and state win over whatever the values say.
    QCOMPARE(at(u"RYID"_s).toLongLong(), 1);
    QCOMPARE(at(u"IDCARD"_s).toString(), kNumber);
    QCOMPARE(at(u"RCLX"_s).toLongLong(), 1);
    QCOMPARE(at(u"ZT"_s).toLongLong(), 0);
    QCOMPARE(at(u"XM"_s).toString(), u"张三"_s);
    QCOMPARE(at(u"CSRQ"_s).toString(), u"1949-12-31"_s);
    // Columns of the write list without a value: dates NULL, text empty; others keep the default.
    QVERIFY(at(u"CJDPRQ"_s).isNull());
    // Both halves are needed: a NULL also reads as an empty string, so toString alone couldn't
    // tell the two apart.
    QVERIFY(!at(u"ZYM"_s).isNull() && at(u"ZYM"_s).toString().isEmpty());
    QVERIFY(at(u"BYXX"_s).isNull());

    // DO is an SQL keyword and has to be quoted to serve as a column name.
    const auto logs = m_store->query(u"select RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, \"DO\" from t_logs"_s);
    QVERIFY(logs && logs->rows.size() == 1);
    QCOMPARE(logs->rows.first(),
             (QVariantList{qlonglong(1), kNumber, qlonglong(1), u"lr01"_s, u"王五"_s, u"录入员"_s, u"录入"_s}));
    QCOMPARE(scalar(u"select TableName || ':' || KeyV from chgrecord"_s), u"RYXX:1"_s);
    QVERIFY(m_records->find(kNumber));
    // Comparing with a filled optional separates a definite answer from none: an empty optional
    // equals neither true nor false.
    QCOMPARE(m_records->numberTaken(kNumber), std::optional<bool>(true));
    QVERIFY(!m_records->find(kOtherNumber));
    QCOMPARE(m_records->numberTaken(kOtherNumber), std::optional<bool>(false));
}

void TestPersonRecords::updatesStoredPerson()
{
    const qint64 id = storePerson(kNumber);
    QVERIFY(id);
    // Stands for a row stored earlier under the old number; the save isn't handed this row and
    // must still renumber it.
    QVERIFY(m_store->ExecSql(u"insert into t_gzjl (RYID, IDCARD, RCLX) values (?, ?, 1)"_s, {id, kNumber}));
    PersonSave person;
    person.mode = PersonMode::Existing;
    person.personId = id;
    person.number = kOtherNumber;
    // The number changes in this save: loadedNumber is the one now in the tables, number the one
    // to store. The pending row below also still carries the old one.
    person.loadedNumber = kNumber;
    person.values = {{u"XM"_s, u"张三丰"_s}};
    person.subRecords = {newStudy(id, kNumber)};
    const PersonSaveResult result = m_records->save(person);
    QVERIFY2(result.saved, qPrintable(result.error));
    QCOMPARE(result.personId, id);
    QCOMPARE(result.subRecordIds, QList<qint64>{scalar(u"select SerialID from t_xxjl"_s).toLongLong()});

    QCOMPARE(scalar(u"select XM || '/' || IDCARD from t_jbqk where RYID = ?"_s, {id}), u"张三丰/"_s + kOtherNumber);
    // The new number reaches the rows already stored and the row posted with the save.
    QCOMPARE(scalar(u"select IDCARD from t_gzjl"_s), kOtherNumber);
    QCOMPARE(scalar(u"select IDCARD || '/' || YX from t_xxjl"_s), kOtherNumber + u"/北大"_s);
    QCOMPARE(scalar(u"select group_concat(\"DO\") from t_logs"_s), u"录入,修改"_s);
    QCOMPARE(scalar(u"select IDCARD from t_logs where \"DO\" = '修改'"_s), kOtherNumber);
    // Both saves concern the same person, so the second must not add another change record.
    QCOMPARE(scalar(u"select count(*) from chgrecord"_s), u"1"_s);
}

// In SQLite, raise(abort) undoes only the refused statement and leaves the transaction open. Rows
// written by earlier steps therefore vanish only if the save rolls back itself. The triggers share
// the name refuse so the test can drop whichever one was created.
void TestPersonRecords::failedSaveKeepsNothing_data()
{
    QTest::addColumn<QString>("fault");   // a statement that makes one step of the save fail
    QTest::addColumn<bool>("stored");     // whether the save is of a stored person
    QTest::addColumn<QString>("message"); // part of the error the save answers

    QTest::newRow("insert of the person")
        << u"create trigger refuse before insert on t_jbqk begin select raise(abort, 'person-refused'); end"_s << false
        << u"person-refused"_s;
    // A new person's id is drawn from config, so the save stops before it has an id to insert.
    QTest::newRow("no person number") << u"drop table config"_s << false << u"无法取得新的人员编号。"_s;
    QTest::newRow("log row of a new person")
        << u"create trigger refuse before insert on t_logs begin select raise(abort, 'log-refused'); end"_s << false
        << u"log-refused"_s;
    QTest::newRow("change record")
        << u"create trigger refuse before insert on chgrecord begin select raise(abort, 'mark-refused'); end"_s << false
        << u"mark-refused"_s;
    QTest::newRow("update of the person")
        << u"create trigger refuse before update on t_jbqk begin select raise(abort, 'update-refused'); end"_s << true
        << u"update-refused"_s;
    // An update that matches no row is no SQL error, so here the message has to come from the save
    // itself.
    QTest::newRow("person gone") << u"delete from t_jbqk"_s << true
                                 << u"该人员的基本情况已不在数据库中，请重新查找。"_s;
    QTest::newRow("sub-record row")
        << u"create trigger refuse before insert on t_xxjl begin select raise(abort, 'row-refused'); end"_s << true
        << u"row-refused"_s;
    // The trigger fires per updated row; it takes effect only because the test puts a t_gzjl row
    // under the old number.
    QTest::newRow("number on the sub-records")
        << u"create trigger refuse before update on t_gzjl begin select raise(abort, 'carry-refused'); end"_s << true
        << u"carry-refused"_s;
    QTest::newRow("log row of a stored person")
        << u"create trigger refuse before insert on t_logs begin select raise(abort, 'log-refused'); end"_s << true
        << u"log-refused"_s;
}

void TestPersonRecords::failedSaveKeepsNothing()
{
    QFETCH(QString, fault);
    QFETCH(bool, stored);
    QFETCH(QString, message);

    PersonSave person;
    person.number = kNumber;
    person.values = {{u"XM"_s, u"张三丰"_s}};
    if (stored) {
        // Stored under the other number, so the save under test is also a change of number and has
        // to touch t_gzjl.
        const qint64 id = storePerson(kOtherNumber);
        QVERIFY(id);
        QVERIFY(m_store->ExecSql(u"insert into t_gzjl (RYID, IDCARD, RCLX) values (?, ?, 1)"_s, {id, kOtherNumber}));
        // The change record of the first save goes, so the failing save would have to write it again.
        QVERIFY(m_store->ExecSql(u"delete from chgrecord"_s));
        person.subRecords = {newStudy(id, kOtherNumber)};
        person.mode = PersonMode::Existing;
        person.personId = id;
        person.loadedNumber = kOtherNumber;
    }
    // Counts alone would miss an update that stuck, so the names and numbers are captured as well.
    auto snapshot = [this] {
        QStringList counts;
        for (const char *table : {"t_jbqk", "t_xxjl", "t_logs", "chgrecord"})
            counts << scalar(u"select count(*) from %1"_s.arg(QLatin1String(table)));
        counts << scalar(u"select group_concat(XM || '/' || IDCARD) from t_jbqk"_s)
               << scalar(u"select group_concat(IDCARD) from t_gzjl"_s);
        return counts;
    };
    // Applied after the setup, which would otherwise fail too, and before the snapshot, because
    // the "person gone" fault itself deletes a row.
    QVERIFY(m_store->ExecSql(fault));
    const QStringList before = snapshot();
    // A failed save of a new person must not use up a number, so the counter has to read the same
    // afterwards.
    const QString counter = m_store->SqlScalar(u"select ConfigValue from config"_s);

    const PersonSaveResult result = m_records->save(person);
    QVERIFY(!result.saved);
    // The id is 0 on failure even for a stored person, whose id was passed in.
    QCOMPARE(result.personId, 0);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_store->SqlScalar(u"select ConfigValue from config"_s), counter);
    QVERIFY(!m_store->inTransaction());
    // The next save of the same values, the fault gone, writes the row once.
    if (!stored || !fault.startsWith(u"create trigger"_s))
        return;
    QVERIFY(m_store->ExecSql(u"drop trigger refuse"_s));
    // The same person object is passed again unchanged. A row left over from the failed attempt
    // would show up below as a second, comma-separated entry.
    const PersonSaveResult again = m_records->save(person);
    QVERIFY2(again.saved, qPrintable(again.error));
    QCOMPARE(scalar(u"select group_concat(IDCARD || '/' || YX) from t_xxjl"_s), kNumber + u"/北大"_s);
}

void TestPersonRecords::removesAcrossSubRecordTables()
{
    const qint64 id = storePerson(kNumber);
    QVERIFY(id);
    const CategoryDef &def = *findCategory(1);
    for (const QString &table : def.deleteList)
        QVERIFY2(
            m_store->ExecSql(u"insert into \"%1\" (RYID, IDCARD, RCLX) values (?, ?, 1)"_s.arg(table), {id, kNumber}),
            qPrintable(table));
    // A second kind of change record for the same person; removal has to clear it along with the
    // RYXX one.
    QVERIFY(m_store->ExecSql(u"insert into chgrecord (TableName, KeyV) values ('RYXX_EXPORTING', ?)"_s, {id}));
    // The same number in another category, with rows of its own, stays.
    QVERIFY(m_store->ExecSql(u"insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (50, ?, '别人', 5)"_s, {kNumber}));
    QVERIFY(m_store->ExecSql(u"insert into t_xxjl (RYID, IDCARD, RCLX) values (50, ?, 5)"_s, {kNumber}));
    QVERIFY(m_store->ExecSql(u"insert into t_logs (RYID, IDCARD, RCLX) values (50, ?, 5)"_s, {kNumber}));
    QVERIFY(m_store->ExecSql(u"insert into chgrecord (TableName, KeyV) values ('RYXX', 50)"_s));

    QVERIFY(m_records->remove(kNumber, id));
    for (const QString &table : def.deleteList + QStringList{u"t_jbqk"_s, u"t_logs"_s})
        QCOMPARE(scalar(u"select count(*) from \"%1\" where RCLX = 1"_s.arg(table)), u"0"_s);
    QCOMPARE(scalar(u"select group_concat(KeyV) from chgrecord"_s), u"50"_s);
    QCOMPARE(scalar(u"select count(*) from t_jbqk where RCLX = 5"_s), u"1"_s);
    QCOMPARE(scalar(u"select count(*) from t_xxjl where RCLX = 5"_s), u"1"_s);
    // Counted without a category filter: only the row of person 50 is left, so the removal writes
    // no log row of its own.
    QCOMPARE(scalar(u"select count(*) from t_logs"_s), u"1"_s);
    // The number still exists in category 5, so this also shows that find looks only within its
    // own category.
    QVERIFY(!m_records->find(kNumber));
}

void TestPersonRecords::removeRunsEveryStatement()
{
    const qint64 id = storePerson(kNumber);
    QVERIFY(id);
    // The delete trigger fires per row, so without this row the deletion from t_xxjl would
    // succeed.
    QVERIFY(m_store->ExecSql(u"insert into t_xxjl (RYID, IDCARD, RCLX) values (?, ?, 1)"_s, {id, kNumber}));
    QVERIFY(m_store->ExecSql(u"insert into t_gzjl (RYID, IDCARD, RCLX) values (?, ?, 1)"_s, {id, kNumber}));
    QVERIFY(m_store->ExecSql(
        u"create trigger refuse before delete on t_xxjl begin select raise(abort, 'delete-refused'); end"_s));

    // One refused deletion makes the result false, yet the other tables are still emptied. Unlike
    // a save, a removal isn't all or nothing.
    QVERIFY(!m_records->remove(kNumber, id));
    QCOMPARE(scalar(u"select count(*) from t_xxjl"_s), u"1"_s);
    QCOMPARE(scalar(u"select count(*) from t_gzjl"_s), u"0"_s);
    QCOMPARE(scalar(u"select count(*) from t_jbqk"_s), u"0"_s);
    QCOMPARE(scalar(u"select count(*) from t_logs"_s), u"0"_s);
    QCOMPARE(scalar(u"select count(*) from chgrecord"_s), u"0"_s);

    // A person never stored has no change records to clear.
    QVERIFY(m_store->ExecSql(u"insert into chgrecord (TableName, KeyV) values ('RYXX', 0)"_s));
    // With id 0 the change records are left alone, even one whose KeyV is 0, and deleting nothing
    // still counts as success.
    QVERIFY(m_records->remove(kOtherNumber, 0));
    QCOMPARE(scalar(u"select count(*) from chgrecord"_s), u"1"_s);
}

// Starts a QCoreApplication without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestPersonRecords)
#include "tst_personrecords.moc"
