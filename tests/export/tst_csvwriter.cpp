/*
 * Checks how query results become CSV files, from a single value up to a set of files written in
 * parallel. appendCsvValue is tested alone, ExportCsvFile on the shared store, and exportCsvFiles
 * with only the database path and key, so rows must be committed before it is called. The tests
 * share one table t and one output folder, both emptied before each run. What is compared is
 * mostly exact: file bytes, log lines, row counts and the names left in the folder.
 */
#include "export/CsvWriter.h"

#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the slot of the same name, which then runs once per row; initTestCase() runs once at the
// start and init() before each of those runs.
class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formatting_data();
    void formatting();
    void fileBytes_data();
    void fileBytes();
    void noRowNoFile();
    void progressLines_data();
    void progressLines();
    void conversionErrorKeepsRow();
    void failures();
    void parallelKeepsOrder();
    void parallelStopsAtFailure();
    void partsJoinAsOneStatement_data();
    void partsJoinAsOneStatement();
    void failedPartFailsItsFile();

private:
    QByteArray readFile(const QString &path);
    QStringList folderEntries() const;
    void fill(int rows);

    // Declared before m_store because members are destroyed in reverse order: the store goes
    // first, and only then is the folder it was made in removed.
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;
    // The DATA folder inside m_dir. init() deletes and recreates it, so nothing a test writes
    // there is seen by the next one.
    QString m_out;
};

void TestCsvWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_store = makeTestStore(m_dir.path());
    QVERIFY(m_store);
    // The declared types matter: the date, integer and text columns lead to different output for
    // the same query, as the rows of fileBytes_data() show.
    QVERIFY(m_store->ExecSql(QStringLiteral(
        "create table t (a TEXT COLLATE NOCASE, b TEXT COLLATE NOCASE, c DATE, d INTEGER, e DATETIME, m MEMO TEXT)")));
    m_out = m_dir.filePath(QStringLiteral("DATA"));
}

// Runs before each data row too, not only before each test function, so a test may count on an
// empty table and an empty folder.
void TestCsvWriter::init()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from t")));
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
}

QByteArray TestCsvWriter::readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison of
    // bytes fails visibly in the first case.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList TestCsvWriter::folderEntries() const
{
    // Hidden files are included so that a leftover temporary file is found even if its name starts
    // with a dot. Subfolders are not listed.
    return QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Adds rows with a = 'r' and d = 1 to rows, leaving the other columns null. Tests select by d, so
// the expected row counts follow by arithmetic. The commit makes the rows visible to the
// connections exportCsvFiles opens.
void TestCsvWriter::fill(int rows)
{
    Transaction transaction(*m_store);
    for (int i = 1; i <= rows; ++i)
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t (a, d) values (?, ?)"), {QStringLiteral("r"), i}));
    QVERIFY(transaction.commit());
}

void TestCsvWriter::formatting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    const int text = int(ColumnKind::Text);
    const int date = int(ColumnKind::Date);
    const int dateTime = int(ColumnKind::DateTime);
    const int integer = int(ColumnKind::Integer);
    const int unknown = int(ColumnKind::Unknown);
    auto s = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };

    QTest::newRow("text") << text << s("Zhang") << QByteArray("\"Zhang\"") << true;
    // Only the line feed is dropped inside a text while the carriage return stays, so CR LF in a
    // value can never look like the end of a CSV line.
    QTest::newRow("trim and drop line feeds") << text << s("  ab\r\ncd  ") << QByteArray("\"ab\rcd\"") << true;
    QTest::newRow("control characters trimmed") << text << s("\t\x01x y\x1f\r\n") << QByteArray("\"x y\"") << true;
    QTest::newRow("blanks only") << text << s("   ") << QByteArray("\"\"") << true;
    QTest::newRow("empty") << text << s("") << QByteArray("\"\"") << true;
    // Quotes inside a text are not doubled: a,"b" is simply put between two more quotes.
    QTest::newRow("comma and quote unchanged") << text << s("a,\"b\"") << QByteArray("\"a,\"b\"\"") << true;
    QTest::newRow("chinese") << text << s(" 张三 ") << QByteArray("\"\xE5\xBC\xA0\xE4\xB8\x89\"") << true;
    // Null adds nothing at all, whereas an empty or blank text gives a pair of quotes. That is how
    // the two stay distinguishable in the file.
    QTest::newRow("null text") << text << QVariant() << QByteArray() << true;
    QTest::newRow("null integer") << integer << QVariant() << QByteArray() << true;
    QTest::newRow("date") << date << s("1980-01-01") << QByteArray("\"1980-01-01\"") << true;
    // A time of exactly 00:00:00 is left out. The fraction row below differs: 00:00:00.250 is past
    // midnight, so the time is written, but without its fraction.
    QTest::newRow("midnight") << dateTime << s("1980-01-01 00:00:00") << QByteArray("\"1980-01-01\"") << true;
    QTest::newRow("time of day") << dateTime << s("2026-03-05 14:30:07") << QByteArray("\"2026-03-05 14:30:07\"")
                                 << true;
    QTest::newRow("T and minutes") << dateTime << s("2026-03-05T08:05") << QByteArray("\"2026-03-05 08:05:00\"")
                                   << true;
    QTest::newRow("fraction") << dateTime << s("2026-03-05 00:00:00.250") << QByteArray("\"2026-03-05 00:00:00\"")
                              << true;
    QTest::newRow("QDate") << date << QVariant(QDate(1999, 12, 31)) << QByteArray("\"1999-12-31\"") << true;
    // Dates are checked against the calendar, not just for their shape, and a plain number is not
    // accepted as a date. For these rows only the failure is compared, not the bytes.
    QTest::newRow("no month 13") << date << s("1980-13-01") << QByteArray() << false;
    QTest::newRow("no 30 February") << date << s("2023-02-30") << QByteArray() << false;
    QTest::newRow("not a date") << date << s("yesterday") << QByteArray() << false;
    QTest::newRow("hour 25") << dateTime << s("1980-01-01 25:00:00") << QByteArray() << false;
    QTest::newRow("number in a date column") << date << QVariant(qlonglong(44000)) << QByteArray() << false;
    QTest::newRow("integer") << integer << QVariant(qlonglong(3)) << QByteArray("3") << true;
    QTest::newRow("negative") << integer << QVariant(qlonglong(-42)) << QByteArray("-42") << true;
    QTest::newRow("digits as text") << integer << s("17") << QByteArray("17") << true;
    // A double passes as an integer only if nothing is lost: 2.0 becomes 2, while 2.5 is refused
    // instead of rounded.
    QTest::newRow("whole double") << integer << QVariant(2.0) << QByteArray("2") << true;
    QTest::newRow("fraction in integer") << integer << QVariant(2.5) << QByteArray() << false;
    QTest::newRow("word in integer") << integer << s("abc") << QByteArray() << false;
    QTest::newRow("boolean") << int(ColumnKind::Boolean) << QVariant(qlonglong(1)) << QByteArray("1") << true;
    // Columns of unknown kind, such as constants and expressions, are written by the type of the
    // value: a number without quotes, a text trimmed and quoted.
    QTest::newRow("constant 0") << unknown << QVariant(qlonglong(0)) << QByteArray("0") << true;
    QTest::newRow("expression text") << unknown << s(" x ") << QByteArray("\"x\"") << true;
}

void TestCsvWriter::formatting()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    // The line starts with a character of its own to prove that the value is appended. If the
    // function replaced the line, mid(1) would cut off the first byte of the value and the
    // comparison would fail.
    QByteArray line("<");
    const bool ok = appendCsvValue(line, ColumnKind(kind), value);
    QTEST(ok, "ok");
    if (ok)
        QTEST(line.mid(1), "bytes");
}

void TestCsvWriter::fileBytes_data()
{
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QByteArray>("bytes");
    // Six columns always give five commas, so the two nulls at the end of this row show as the two
    // trailing commas after 3.
    QTest::newRow("one row of the example")
        << QStringList{QStringLiteral("('Zhang', null, '1980-01-01', 3, null, null)")}
        << QByteArray("a,b,c,d,e,m\r\n\"Zhang\",,\"1980-01-01\",3,,");
    QTest::newRow("two rows, no line end after the last")
        << QStringList{QStringLiteral("('x', '', null, -1, '2026-03-05 14:30:07', 'l1\r\nl2\n')"),
                       QStringLiteral("('张', ' ', '2000-02-29', null, '2026-03-05 00:00:00', null)")}
        << QByteArray("a,b,c,d,e,m\r\n\"x\",\"\",,-1,\"2026-03-05 14:30:07\",\"l1\rl2\"\r\n"
                      "\"\xE5\xBC\xA0\",\"\",\"2000-02-29\",,\"2026-03-05\",");
}

void TestCsvWriter::fileBytes()
{
    QFETCH(QStringList, inserts);
    QFETCH(QByteArray, bytes);
    for (const QString &values : inserts)
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t values ") + values));
    QStringList log;
    const QString path = m_out + QStringLiteral("/XX1.csv");
    const CsvResult result = ExportCsvFile(*m_store, QStringLiteral("标题"), QStringLiteral("a,b,c,d,e,m"),
                                           QStringLiteral("select a, b, c, d, e, m from t"), path,
                                           {[&](const QString &line) { log << line; }, {}});
    QVERIFY(result.ok());
    QCOMPARE(result.rows, qint64(inserts.size()));
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(log, QStringList{QStringLiteral("[标题]导出 %1 条记录!").arg(inserts.size())});
    // Personal data: owner-only, and no temporary file left beside it.
    QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("XX1.csv")});
}

// An empty result counts as success with 0 rows, yet it neither creates a file nor logs a summary
// line. Callers therefore cannot take ok() as a sign that the file exists.
void TestCsvWriter::noRowNoFile()
{
    const QString path = m_out + QStringLiteral("/XX2.csv");
    QStringList log;
    const CsvCallbacks callbacks{[&](const QString &line) { log << line; }, {}};
    CsvResult result = ExportCsvFile(*m_store, QStringLiteral("t"), QStringLiteral("a"),
                                     QStringLiteral("select a from t"), path, callbacks);
    QVERIFY(result.ok());
    QCOMPARE(result.rows, qint64(0));
    QVERIFY(!QFile::exists(path));

    // An existing file of that name is left as it is.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    // Closing flushes the three bytes to disk, so the later comparison reads what was really there
    // before the export.
    old.close();
    result = ExportCsvFile(*m_store, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("select a from t"), path,
                           callbacks);
    QCOMPARE(result.rows, qint64(0));
    QCOMPARE(readFile(path), QByteArray("old"));
    QVERIFY(log.isEmpty());
}

void TestCsvWriter::progressLines_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("progress");
    // One line is due for each full thousand: 999 rows give none, 1000 give one at the last row,
    // and 2001 give two, with the odd row counted only in the summary.
    QTest::newRow("999") << 999 << QStringList();
    QTest::newRow("1000") << 1000 << QStringList{QStringLiteral("导出 1000 行记录")};
    QTest::newRow("2001") << 2001
                          << QStringList{QStringLiteral("导出 1000 行记录"), QStringLiteral("导出 2000 行记录")};
}

void TestCsvWriter::progressLines()
{
    QFETCH(int, rows);
    QFETCH(QStringList, progress);
    fill(rows);
    QStringList log;
    int pumped = 0;
    const QString path = m_out + QStringLiteral("/XX3.csv");
    const CsvResult result = ExportCsvFile(*m_store, QStringLiteral("多"), QStringLiteral("a,d"),
                                           QStringLiteral("select a, d from t order by d"), path,
                                           {[&](const QString &line) { log << line; }, [&] { ++pumped; }});
    QCOMPARE(result.rows, qint64(rows));
    QCOMPARE(log, progress + QStringList{QStringLiteral("[多]导出 %1 条记录!").arg(rows)});
    // The second callback runs once per progress line, and not for the summary.
    QCOMPARE(pumped, int(progress.size()));
    const QByteArray bytes = readFile(path);
    // One line end follows the header and one stands between any two rows: for 999 rows that is 1
    // + 998 = 999, the same as the row count.
    QCOMPARE(bytes.count("\r\n"), qsizetype(rows));
    QVERIFY(bytes.endsWith(QByteArray("\"r\",") + QByteArray::number(rows)));
}

// A value that does not fit its column costs only that field. The row is still written with the
// field empty, the result stays ok, and the log names row, field number, column and value ahead of
// the summary.
void TestCsvWriter::conversionErrorKeepsRow()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t (a, c, d) values ('x', 'someday', 5)")));
    QStringList log;
    const QString path = m_out + QStringLiteral("/XX4.csv");
    const CsvResult result =
        ExportCsvFile(*m_store, QStringLiteral("错"), QStringLiteral("a,c,d"), QStringLiteral("select a, c, d from t"),
                      path, {[&](const QString &line) { log << line; }, {}});
    QVERIFY(result.ok());
    QCOMPARE(readFile(path), QByteArray("a,c,d\r\n\"x\",,5"));
    QCOMPARE(log.size(), 2);
    QVERIFY2(log.at(0).startsWith(QStringLiteral("第 1 行记录[第 2 字段名:c]转换出错:")), qPrintable(log.at(0)));
    QVERIFY(log.at(0).contains(QStringLiteral("someday")));
    QCOMPARE(log.at(1), QStringLiteral("[错]导出 1 条记录!"));
}

void TestCsvWriter::failures()
{
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t (a) values ('x')")));
    QStringList log;
    const CsvCallbacks callbacks{[&](const QString &line) { log << line; }, {}};

    CsvResult result =
        ExportCsvFile(*m_store, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("select nothere from t"),
                      m_out + QStringLiteral("/XX5.csv"), callbacks);
    // The status tells a failed query from a failed write, and the error carries the database's
    // own text, here with the unknown column name.
    QCOMPARE(result.status, CsvResult::Status::QueryFailed);
    QVERIFY(result.error.contains(QStringLiteral("nothere")));

    // A missing DATA folder is a failure, not a count that looks like success.
    result = ExportCsvFile(*m_store, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("select a from t"),
                           m_out + QStringLiteral("/missing/XX5.csv"), callbacks);
    QCOMPARE(result.status, CsvResult::Status::WriteFailed);
    // The row was read before the write failed, so rows is 1 although no file exists. Check the
    // status before using the count.
    QCOMPARE(result.rows, qint64(1));
    QVERIFY(!result.error.isEmpty());
    QVERIFY(log.isEmpty());
    QVERIFY(folderEntries().isEmpty());
}

// Twelve files on four connections may finish in any order, but outcomes and callbacks must come
// in the order of the jobs. File i takes the rows whose d is divisible by i, so the sizes differ
// widely: 2500 rows for F1, 250 for F10.
void TestCsvWriter::parallelKeepsOrder()
{
    fill(2500);
    QList<CsvJob> jobs;
    QStringList serial;
    for (int i = 1; i <= 12; ++i) {
        const QString sql = QStringLiteral("select a, d from t where d % %1 = 0 order by d").arg(i);
        jobs.append(
            {QStringLiteral("F%1").arg(i), QStringLiteral("a,d"), sql, m_out + QStringLiteral("/XX%1.csv").arg(i), {}});
        serial << QStringLiteral("[F%1]").arg(i);
    }
    QStringList replayed;
    QList<int> order;
    const QList<CsvFileOutcome> outcomes = exportCsvFiles(
        m_store->path(), QStringLiteral("Test_Key_1234"), jobs, 4, [&](int index, const CsvFileOutcome &outcome) {
            order << index;
            for (const QString &line : outcome.logLines) {
                // Keeps only the summaries, which start with the title in brackets; progress lines
                // start differently and are skipped. Cutting after the bracket leaves [F1], ready
                // to compare with serial.
                if (line.startsWith(QLatin1Char('[')))
                    replayed << line.left(line.indexOf(QLatin1Char(']')) + 1);
            }
            return true;
        });
    QCOMPARE(outcomes.size(), 12);
    QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(replayed, serial);
    QCOMPARE(outcomes.at(0).result.rows, qint64(2500));
    QCOMPARE(outcomes.at(0).logLines.first(), QStringLiteral("导出 1000 行记录"));
    QCOMPARE(outcomes.at(9).result.rows, qint64(250));
    QCOMPARE(readFile(jobs.at(1).path).count("\r\n"), qsizetype(1250));
}

// All eight jobs can be under way at once when the third fails. The callback still hears of the
// failed file itself, but of nothing after it, and the returned list ends there too.
void TestCsvWriter::parallelStopsAtFailure()
{
    fill(10);
    QList<CsvJob> jobs;
    for (int i = 1; i <= 8; ++i) {
        const QString sql = i == 3 ? QStringLiteral("select a from missing_table") : QStringLiteral("select a from t");
        jobs.append(
            {QStringLiteral("F%1").arg(i), QStringLiteral("a"), sql, m_out + QStringLiteral("/XX%1.csv").arg(i), {}});
    }
    QList<int> order;
    const QList<CsvFileOutcome> outcomes = exportCsvFiles(m_store->path(), QStringLiteral("Test_Key_1234"), jobs, 8,
                                                          [&](int index, const CsvFileOutcome &) {
                                                              order << index;
                                                              return true;
                                                          });
    QCOMPARE(order, (QList<int>{0, 1, 2}));
    QCOMPARE(outcomes.size(), 3);
    QCOMPARE(outcomes.at(2).result.status, CsvResult::Status::QueryFailed);
    // As if written one after the other: nothing after the failed file remains.
    QCOMPARE(folderEntries(), (QStringList{QStringLiteral("XX1.csv"), QStringLiteral("XX2.csv")}));

    // A wrong key fails every file instead of writing nothing silently.
    const QList<CsvFileOutcome> refused =
        exportCsvFiles(m_store->path(), QStringLiteral("wrong"), jobs.mid(0, 2), 2, {});
    // One entry for two jobs: the list stops at the first failure here as well.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).result.status, CsvResult::Status::QueryFailed);
}

void TestCsvWriter::partsJoinAsOneStatement_data()
{
    QTest::addColumn<QList<int>>("cuts"); // the last d of each part but the last
    QTest::addColumn<int>("threads");
    QTest::newRow("two parts") << QList<int>{1000} << 2;
    // With cuts 7, 1999 and 2001 the parts cover 1 to 7, 8 to 1999, 2000 to 2001 and the rest.
    // Four parts on two connections force at least one connection to run several.
    QTest::newRow("uneven parts, fewer connections") << QList<int>{7, 1999, 2001} << 2;
    QTest::newRow("first part empty") << QList<int>{0, 1500} << 3;
    // A repeated cut makes an empty part: after 1200 the next range is 1201 to 1200, which matches
    // no row. Such a part must add neither a header nor a line end.
    QTest::newRow("a part in the middle empty") << QList<int>{1200, 1200, 1800} << 3;
    QTest::newRow("only the last part has rows") << QList<int>{0, 0} << 3;
    QTest::newRow("only the first part has rows") << QList<int>{2500, 2600} << 3;
}

// A file written in parts, each on its own connection from a range its prepare sets up, has the
// bytes and pane lines of one statement over all rows: one header, one line end between any
// two rows, row numbers counted across the parts.
void TestCsvWriter::partsJoinAsOneStatement()
{
    QFETCH(QList<int>, cuts);
    QFETCH(int, threads);
    fill(2500);
    // Values the date column cannot hold, on both sides of part and progress boundaries.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t set c='someday' where d in (1, 1000, 1001, 1200, 2000, 2500)")));
    // The text ' x LF y ' is written as xy, so trimming and dropping line feeds is compared across
    // parts as well.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t set c='2026-03-05', b=' x\ny ' where d % 7 = 0")));
    const QString header = QStringLiteral("a,b,c,d");
    CsvCallbacks callbacks;
    QStringList lines;
    callbacks.log = [&lines](const QString &line) { lines << line; };
    const QString whole = m_out + QStringLiteral("/whole.csv");
    // The single statement is the reference. With a cut at 1000, the bad date at d = 1200 is row
    // 200 of its part, yet the joined log must call it row 1200, as this one does.
    QVERIFY(ExportCsvFile(*m_store, QStringLiteral("多"), header, QStringLiteral("select a, b, c, d from t order by d"),
                          whole, callbacks)
                .ok());

    CsvJob job{QStringLiteral("多"), header, QString(), m_out + QStringLiteral("/XX8.csv"), {}};
    // Part i runs from the bound before it plus one up to its own bound. The leading 0 makes the
    // first part start at 1, and 1000000 lies far above the 2500 rows, leaving the last part open
    // at the end.
    QList<int> bounds{0};
    bounds << cuts << 1000000;
    for (int i = 1; i < bounds.size(); ++i) {
        const int low = bounds.at(i - 1) + 1;
        const int high = bounds.at(i);
        job.parts.append({QStringLiteral("select a, b, c, d from t where d between (select low from temp.part) and "
                                         "(select high from temp.part) order by d"),
                          [low, high](Store &store) {
                              // A temporary table belongs to one connection. When a connection
                              // takes a second part, the table of the first is still there and the
                              // create would fail without this drop.
                              return store.ExecSql(QStringLiteral("drop table if exists temp.part")) &&
                                     store.ExecSql(
                                         QStringLiteral("create temp table part as select ? as low, ? as high"),
                                         {low, high});
                          }});
    }
    // A small file beside it takes a connection's turn between the parts.
    const CsvJob beside{QStringLiteral("小"),
                        QStringLiteral("d"),
                        QStringLiteral("select d from t where d < 3"),
                        m_out + QStringLiteral("/XX9.csv"),
                        {}};
    const QList<CsvFileOutcome> outcomes =
        exportCsvFiles(m_store->path(), QStringLiteral("Test_Key_1234"), {job, beside}, threads, {});
    QCOMPARE(outcomes.size(), 2);
    QVERIFY(outcomes.at(0).result.ok());
    QCOMPARE(outcomes.at(0).result.rows, qint64(2500));
    QCOMPARE(outcomes.at(0).logLines, lines);
    QCOMPARE(readFile(job.path), readFile(whole));
    QCOMPARE(readFile(beside.path), QByteArray("d\r\n1\r\n2"));
    // The parts' temporary files are gone.
    QStringList left = folderEntries();
    // Plain string order puts capitals before small letters, so XX8.csv and XX9.csv come ahead of
    // whole.csv, whatever order the folder listing used.
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("XX8.csv"), QStringLiteral("XX9.csv"), QStringLiteral("whole.csv")}));
}

// One part that cannot run fails the file like its one statement would: nothing of it stays.
void TestCsvWriter::failedPartFailsItsFile()
{
    fill(30);
    const QString sql = QStringLiteral("select a, d from t");
    CsvJob job{QStringLiteral("坏"), QStringLiteral("a,d"), QString(), m_out + QStringLiteral("/XX8.csv"), {}};
    // The parts on either side can run, so their rows may already be written when the middle one
    // fails; the empty folder at the end shows that they are discarded.
    job.parts = {{sql, {}}, {QStringLiteral("select a, d from missing_table"), {}}, {sql, {}}};
    const QList<CsvFileOutcome> outcomes =
        exportCsvFiles(m_store->path(), QStringLiteral("Test_Key_1234"), {job}, 3, {});
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).result.status, CsvResult::Status::QueryFailed);
    QVERIFY2(outcomes.at(0).result.error.contains(QStringLiteral("missing_table")),
             qPrintable(outcomes.at(0).result.error));
    QCOMPARE(folderEntries(), QStringList());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
