#include "receive/LoadedPackages.h"
#include "receive/PackageContents.h"
#include "receive/PackageLoader.h"
#include "receive/ReceivingSchema.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "tests/receive/support/TestPackages.h"
#include "tests/receive/support/TestPostgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/resource.h>

namespace {

// Entries held in memory. Photos count as read ahead from the given call of readAhead() on,
// so that they go in between the rows of a table, or, never read ahead, after the tables.
class MemoryContents final : public PackageContents {
public:
    // readyFromCall is the number of the first readAhead() call that reports an entry as ready; 0
    // means that none ever is.
    MemoryContents(const QMap<QString, QByteArray> &entries, int readyFromCall)
        : m_entries(entries)
        , m_readyFromCall(readyFromCall)
    {
    }
    QStringList entryNames() const override { return m_entries.keys(); }
    bool read(const QString &entry, const Sink &sink, QString *error) override
    {
        // An entry with no bytes gives no piece at all and still succeeds, so the loader must be
        // able to store an empty photo without its sink ever being called.
        const QByteArray bytes = m_entries.value(entry);
        // In pieces, as a package hands them over.
        for (qsizetype at = 0; at < bytes.size(); at += 100000) {
            if (!sink(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(100000, bytes.size() - at))))
                return false;
        }
        Q_UNUSED(error);
        return true;
    }
    qint64 readAhead(const QString &entry) const override
    {
        // Calls are counted across all entries together. With 3, the first two calls answer -1 and
        // the third and later ones give the entry's size; with 0 the count does not even move. The
        // counter is mutable because the interface makes this method const.
        return m_readyFromCall > 0 && ++m_calls >= m_readyFromCall ? m_entries.value(entry).size() : -1;
    }

private:
    QMap<QString, QByteArray> m_entries;
    int m_readyFromCall;
    mutable int m_calls = 0;
};

// Entries made as they are read, in pieces: the header of a file, then one piece repeated to
// the given length, so a test can hand the loader gigabytes it never holds.
class StreamContents final : public PackageContents {
public:
    // start is sent once, then piece over and over until length bytes have gone out. piece may be
    // empty only when length is 0: otherwise the chunk would stay empty and the loop in read()
    // would never advance.
    struct Entry {
        QByteArray start;
        QByteArray piece;
        qint64 length = 0; // of the repeated part
    };
    explicit StreamContents(const QMap<QString, Entry> &entries)
        : m_entries(entries)
    {
    }
    QStringList entryNames() const override { return m_entries.keys(); }
    bool read(const QString &entry, const Sink &sink, QString *error) override
    {
        Q_UNUSED(error);
        const Entry made = m_entries.value(entry);
        if (!made.start.isEmpty() && !sink(made.start))
            return false;
        QByteArray chunk;
        // Short pieces are joined into chunks of at least 1 MiB first; sending a gigabyte two
        // bytes at a time would spend the time on calls.
        while (!made.piece.isEmpty() && chunk.size() < (qsizetype(1) << 20))
            chunk += made.piece;
        for (qint64 done = 0; done < made.length; done += chunk.size()) {
            // The last chunk is cut to what is left, so exactly length bytes go out even if that
            // is no multiple of the chunk.
            if (!sink(QByteArrayView(chunk).first(qsizetype(std::min<qint64>(chunk.size(), made.length - done)))))
                return false;
        }
        return true;
    }
    qint64 readAhead(const QString &) const override { return -1; }

private:
    QMap<QString, Entry> m_entries;
};

// A package of the usual name whose SHA-256 is the digit given 64 times.
PackageInfo packageInfo(QLatin1Char digit)
{
    PackageInfo info;
    info.fileName = QStringLiteral("20260305143007.he");
    info.sha256 = QString(64, digit);
    info.stamp = QStringLiteral("20260305143007");
    return info;
}

// The largest resident size this process has had, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. The value is a high-water mark and never falls, so a
    // difference between two calls shows growth beyond the earlier peak.
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace


class TestPackageLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullThenIncrementalThenAgain_data();
    void fullThenIncrementalThenAgain();
    void refusedOrFailedWritesNothing_data();
    void refusedOrFailedWritesNothing();
    void sqliteFileIsPlainSqlite();
    void photosKeepTheirBytes_data();
    void photosKeepTheirBytes();
    void targetErrors_data();
    void targetErrors();
    void toolLoadsAndReports_data();
    void toolLoadsAndReports();
    void stampsWhereverTheyStand_data();
    void stampsWhereverTheyStand();
    void targetsAsUsersWriteThem_data();
    void targetsAsUsersWriteThem();
    void anotherProgramsDatabaseIsUntouched();
    void secondLoaderWaitsForTheFirst();
    void craftedContentsStayBounded_data();
    void craftedContentsStayBounded();
    void manyPersonsGoThroughTheDatabase();
    void currentRowsFollowTheNewestCarrier_data();
    void currentRowsFollowTheNewestCarrier();
    void earlierDatabaseIsBroughtUpToDate_data();
    void earlierDatabaseIsBroughtUpToDate();
    void failedLoadLeavesNewDatabaseEmpty_data();
    void failedLoadLeavesNewDatabaseEmpty();
    void removeIsOneTransaction_data();
    void removeIsOneTransaction();

private:
    std::unique_ptr<ReceivingTarget> openTarget(const QString &kind, const QString &name);
    LoadOutcome load(ReceivingTarget &target, const QString &hePath, const QString &sender = QStringLiteral("县一"));
    QString count(ReceivingTarget &target, const QString &sql, const QVariantList &params = {});
    QString where(const QString &kind, const QString &name);

    // Declared first and so destroyed last: the packages, the store behind them and the SQLite
    // files all live in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<TestPackages> m_packages;
    QString m_full;
    QString m_incremental;
    TestPostgres m_server;
    // Empty when the server runs. Tests for PostgreSQL read it to skip themselves with the reason.
    QString m_serverProblem;
};

void TestPackageLoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_packages = std::make_unique<TestPackages>(m_dir.filePath(QStringLiteral("office")));
    QString why;
    QVERIFY2(m_packages->writeFull(&m_full, &why), qPrintable(why));
    QVERIFY2(m_packages->writeIncremental(&m_incremental, &why), qPrintable(why));
    QVERIFY(packageStamp(QFileInfo(m_full).fileName()) < packageStamp(QFileInfo(m_incremental).fileName()));
    if (!m_server.start(&m_serverProblem)) {
        if (TestPostgres::required())
            QFAIL(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
        qWarning("PostgreSQL tests are skipped: %s", qPrintable(m_serverProblem));
    }
}

void TestPackageLoad::cleanupTestCase()
{
    m_server.stop();
}

// Opens a target and brings its schema up. For PostgreSQL the name is ignored and the shared
// database "receiving" is used. A target whose schema failed is still returned, with the cause in
// lastError(); null means that it could not be opened.
std::unique_ptr<ReceivingTarget> TestPackageLoad::openTarget(const QString &kind, const QString &name)
{
    QString error;
    const QString where = kind == QLatin1String("sqlite") ? m_dir.filePath(name + QStringLiteral(".sqlite"))
                                                           : m_server.url();
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(where, &error);
    if (!target)
        qWarning("%s", qPrintable(error));
    else if (!target->prepareSchema())
        qWarning("%s", qPrintable(target->lastError()));
    return target;
}

LoadOutcome TestPackageLoad::load(ReceivingTarget &target, const QString &hePath, const QString &sender)
{
    return loadPackage(target, hePath, TestPackages::PackageKey.toUtf8(), sender);
}

// Returns one value as text. A failed query comes back as "error: " and the cause, so the
// comparison in the caller fails and shows why, rather than matching an empty value.
QString TestPackageLoad::count(ReceivingTarget &target, const QString &sql, const QVariantList &params)
{
    const std::optional<QString> value = target.scalar(sql, params);
    return value ? *value : QStringLiteral("error: ") + target.lastError();
}

void TestPackageLoad::fullThenIncrementalThenAgain_data()
{
    TestPostgres::addTargetRows();
}

// The road of a receiving office: a full package, an incremental one with a changed and a
// new person, then both once more.
void TestPackageLoad::fullThenIncrementalThenAgain()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    std::unique_ptr<ReceivingTarget> target = openTarget(kind, QStringLiteral("road"));
    QVERIFY(target);
    using Id = TestPackages;

    LoadOutcome full = load(*target, m_full);
    QVERIFY2(full.status == LoadOutcome::Status::Loaded, qPrintable(full.reason));
    // XX8: 3, XX6: 1, XX16: 1, XX24: 1, XX21: 1, split by the width of the identity number.
    QCOMPARE(full.rows, 7);
    QCOMPARE(full.rejected, 0);
    QCOMPARE(full.photos, 1);
    QCOMPARE(full.warnings.size(), 0);

    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("3"));
    // The comma inside the text survived the split, as it must: the row holds it in one column and
    // not shifted into the next.
    QCOMPARE(count(*target, QStringLiteral("SELECT jg FROM xx8 WHERE idcard = ?"), {Id::Id2}), QStringLiteral("北京,海淀"));
    QCOMPARE(count(*target, QStringLiteral("SELECT csrq FROM xx8 WHERE idcard = ?"), {Id::Id1}), QStringLiteral("1980-01-01"));
    // An empty field is null, the writer's "" an empty text.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8 WHERE zym IS NULL")), QStringLiteral("3"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8 WHERE zp = ''")), QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT \"time\" FROM xx24")), QStringLiteral("2026-03-05 14:30:07"));
    // DO is a reserved word in PostgreSQL, so this column name has to stand in quotes.
    QCOMPARE(count(*target, QStringLiteral("SELECT \"do\" FROM xx24 WHERE uid = '0'")), QStringLiteral("录入"));
    QCOMPARE(count(*target, QStringLiteral("SELECT content FROM xx21 WHERE idcard = ?"), {Id::Id2}),
             QString::fromUtf8(Id::AmbiguousText));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM rejected_lines")), QStringLiteral("0"));
    // The photo's name carries both keys: the part before the underscore is the category and the
    // part after it the identity number.
    QCOMPARE(count(*target, QStringLiteral("SELECT name FROM photos WHERE idcard = ? AND betosys = '3'"), {Id::Id1}),
             QStringLiteral("3_") + Id::Id1 + QStringLiteral(".jpg"));
    QVERIFY(count(*target, QStringLiteral("SELECT size FROM photos")).toInt() > 1000);
    // Joining the columns checks four values in one query. In SQL a null in such a chain makes the
    // whole result null, so the match also shows that none of them is missing.
    QCOMPARE(count(*target, QStringLiteral("SELECT sender || '/' || stamp || '/' || row_count || '/' || photo_count "
                                           "FROM packages")),
             QStringLiteral("县一/") + packageStamp(QFileInfo(m_full).fileName()) + QStringLiteral("/7/1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT row_count FROM package_files WHERE file_name = 'XX8.csv'")),
             QStringLiteral("3"));

    LoadOutcome incremental = load(*target, m_incremental);
    QVERIFY2(incremental.status == LoadOutcome::Status::Loaded, qPrintable(incremental.reason));
    QCOMPARE(incremental.rows, 4);
    QCOMPARE(incremental.rejected, 2);
    const QString incrementalId =
        count(*target, QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), {QFileInfo(m_incremental).fileName()});
    // The persons whose newest line could not be split are named, with file and line.
    QCOMPARE(incremental.rejectedPersons.size(), 2);
    for (const RejectedPerson &person : incremental.rejectedPersons) {
        QCOMPARE(person.fileName, QStringLiteral("XX8.csv"));
        QVERIFY(person.lineNo >= 2);
        QCOMPARE(person.category, person.idcard == Id::Id2 ? QStringLiteral("3") : QStringLiteral("7"));
        QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM rejected_lines WHERE package_id = ? AND line_no = ? "
                                               "AND file_name = 'XX8.csv'"),
                       {incrementalId, person.lineNo}),
                 QStringLiteral("1"));
    }
    // Three rows from the first package and one from the second: the two refused lines add nothing
    // to xx8 itself.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("4"));
    // The newest package carrying a person decides; the others stay as they were. 李四 keeps
    // the row of the first package, marked; 赵六, new, appears with the key columns and the mark.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx8")), QStringLiteral("4"));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ?"), {Id::Id1}),
             QStringLiteral("张三丰"));
    // 张三 has a newer row and 王五 was not in the second package, so neither carries a mark; 李四 and
    // 赵六 make up the other two of the four.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx8 WHERE rejected_package_id IS NULL")),
             QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm || '/' || jg || '/' || rejected_package_id FROM latest_xx8 "
                                           "WHERE idcard = ?"),
                   {Id::Id2}),
             QStringLiteral("李四/北京,海淀/") + incrementalId);
    // 赵六 has no earlier row to fall back on, so the name is null and needs coalesce() to keep the
    // joined text from becoming null. Both package ids point to the package that brought the
    // refused line.
    QCOMPARE(count(*target, QStringLiteral("SELECT coalesce(xm, '-') || '/' || betosys || '/' || rejected_package_id || "
                                           "'/' || package_id FROM latest_xx8 WHERE idcard = ? AND rejected_line_no > 1"),
                   {Id::Id4}),
             QStringLiteral("-/7/") + incrementalId + QLatin1Char('/') + incrementalId);
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ?"), {Id::Id3}),
             QStringLiteral("王五"));
    // The other files of the newest package are whole: they are current as usual.
    QCOMPARE(count(*target, QStringLiteral("SELECT package_id FROM latest_xx21 WHERE idcard = ?"), {Id::Id2}),
             incrementalId);
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx16")), QStringLiteral("1"));
    // Both packages carried the work row. The table keeps the two, while the view above shows the
    // newer one.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx16")), QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_photos")), QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx6")), QStringLiteral("1"));

    // The same again, and under another name (known by its SHA-256 only once it is loading):
    // nothing changes.
    const QString renamed = m_dir.filePath(kind + QStringLiteral("_again_") + QFileInfo(m_full).fileName());
    // QFile::copy() does not overwrite, so a file left over has to go first.
    QFile::remove(renamed);
    QVERIFY(QFile::copy(m_full, renamed));
    // The first two are found again under their own names; the third has the same bytes under a
    // name the database has not seen, though still with a valid stamp.
    for (const QString &path : {m_full, m_incremental, renamed}) {
        const LoadOutcome again = load(*target, path);
        QCOMPARE(int(again.status), int(LoadOutcome::Status::AlreadyThere));
    }
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("2"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("4"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM rejected_lines")), QStringLiteral("2"));

}

void TestPackageLoad::refusedOrFailedWritesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    // Refused and Failed are kept apart: the first three faults lie in the package, its key or its
    // name, the last one in the database while rows are being written.
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::addRow("%s, damaged", qPrintable(kind)) << kind << QStringLiteral("damaged")
                                                       << int(LoadOutcome::Status::Refused);
        QTest::addRow("%s, wrong key", qPrintable(kind)) << kind << QStringLiteral("key")
                                                         << int(LoadOutcome::Status::Refused);
        QTest::addRow("%s, no stamp in the name", qPrintable(kind)) << kind << QStringLiteral("name")
                                                                    << int(LoadOutcome::Status::Refused);
        QTest::addRow("%s, a table fails half-way", qPrintable(kind)) << kind << QStringLiteral("table")
                                                                      << int(LoadOutcome::Status::Failed);
    }
}

// A package is written whole or not at all.
void TestPackageLoad::refusedOrFailedWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(int, status);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString name = QStringLiteral("fault_") + fault;
    QString where = m_dir.filePath(name + QStringLiteral(".sqlite"));
    // Each fault gets an empty database of its own, so that the zero counts at the end speak for
    // this load alone. An empty address means that the server could not create it.
    if (kind == QLatin1String("postgres"))
        where = m_server.newDatabase(name);
    QVERIFY(!where.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(where, &error);
    QVERIFY2(target, qPrintable(error));
    QVERIFY2(target->prepareSchema(), qPrintable(target->lastError()));
    if (fault == QLatin1String("table")) {
        // The database refuses the rows of XX16.csv, after those of XX6.csv and XX8.csv went in.
        QVERIFY(target->exec(kind == QLatin1String("sqlite")
                                 ? QStringLiteral("CREATE TRIGGER xx16_refuse BEFORE INSERT ON xx16 "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 : QStringLiteral("ALTER TABLE xx16 ADD CONSTRAINT refuse CHECK (idcard IS NULL)")));
    }

    QString path = m_dir.filePath(name + QStringLiteral("_") + QFileInfo(m_full).fileName());
    QByteArray key = TestPackages::PackageKey.toUtf8();
    // The path does not contain the kind, so the SQLite and the PostgreSQL case of one fault use
    // the same file name and the earlier copy must be removed.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_full, path));
    if (fault == QLatin1String("damaged")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        const QByteArray block = file.read(8);
        file.seek(file.size() / 2);
        // Writes a value that surely differs from what was there: if the eight bytes happened to
        // be 0x5a already, 0x33 is written instead.
        file.write(QByteArray(8, '\x5a') == block ? QByteArray(8, '\x33') : QByteArray(8, '\x5a'));
    } else if (fault == QLatin1String("key")) {
        key = "another_key_entirely";
    } else if (fault == QLatin1String("name")) {
        // The content stays whole; just the name loses its stamp, so the refusal can come from
        // nothing else.
        const QString renamed = m_dir.filePath(QStringLiteral("package.he"));
        QFile::remove(renamed);
        QVERIFY(QFile::rename(path, renamed));
        path = renamed;
    }
    const LoadOutcome outcome = loadPackage(*target, path, key, QStringLiteral("县一"));
    QCOMPARE(int(outcome.status), status);
    QVERIFY(!outcome.reason.isEmpty());
    // The reason is printed as part of one line per package, so it may not hold a line break.
    QVERIFY(!outcome.reason.contains(QLatin1Char('\n')));
    if (fault == QLatin1String("damaged") || fault == QLatin1String("key"))
        QVERIFY(!outcome.problems.isEmpty());
    // In the table fault, rows of other tables had gone in before the failure; their counts of 0
    // show that the whole load was rolled back.
    for (const QString &table : {QStringLiteral("packages"), QStringLiteral("xx8"), QStringLiteral("xx6"),
                                 QStringLiteral("photos"), QStringLiteral("package_persons"),
                                 QStringLiteral("rejected_lines"), QStringLiteral("package_files")})
        QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM ") + table), QStringLiteral("0"));
}

// The embedded target is a plain SQLite file: the system's sqlite3 shell reads it, while this
// process runs on SQLCipher alone.
void TestPackageLoad::sqliteFileIsPlainSqlite()
{
    const QString file = m_dir.filePath(QStringLiteral("plain.sqlite"));
    {
        // The inner block closes the target before the file is looked at from outside.
        std::unique_ptr<ReceivingTarget> target = openTarget(QStringLiteral("sqlite"), QStringLiteral("plain"));
        QVERIFY(target);
        QCOMPARE(int(load(*target, m_full).status), int(LoadOutcome::Status::Loaded));
    }
    // The file holds personal data: neither the group nor others may read it.
    QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this 16-byte text, whereas SQLCipher keeps a random salt in
    // its place in an encrypted one. The length is given so that the closing NUL is compared too.
    QCOMPARE(raw.read(16), QByteArray("SQLite format 3\0", 16));

    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file,
                                            QStringLiteral("SELECT count(*) FROM latest_xx8; SELECT xm FROM xx8 WHERE "
                                                           "idcard = '%1';").arg(TestPackages::Id3)});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), QStringLiteral("3\n王五\n"));

    // The map of the running process lists the libraries in use. SQLCipher and the system SQLite
    // export the same function names, so with both loaded a call could end up in the wrong one.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    QVERIFY(mapped.contains(QLatin1String("libsqlcipher")));
    QVERIFY2(!mapped.contains(QLatin1String("libsqlite3.so")), "the system SQLite is loaded beside SQLCipher");
}

void TestPackageLoad::photosKeepTheirBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("readyFromCall");
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // 3 makes the photos ready from the third question on, when rows are still to come; 0
        // leaves them until the tables are done.
        QTest::addRow("%s, photos between the rows of a table", qPrintable(kind)) << kind << 3;
        QTest::addRow("%s, photos after the tables", qPrintable(kind)) << kind << 0;
    }
}

// Photo bytes arrive as they left: an empty photo, one larger than a piece of the bulk
// stream holding every byte value, one whose name names no person; and the rows of a table
// the photos went in between are all there.
void TestPackageLoad::photosKeepTheirBytes()
{
    QFETCH(QString, kind);
    QFETCH(int, readyFromCall);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString name = QStringLiteral("photos_%1").arg(readyFromCall);
    const QString where =
        kind == QLatin1String("sqlite") ? m_dir.filePath(name + QStringLiteral(".sqlite")) : m_server.newDatabase(name);
    QVERIFY(!where.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(where, &error);
    QVERIFY2(target, qPrintable(error));
    QVERIFY2(target->prepareSchema(), qPrintable(target->lastError()));

    // Rows for some batches of about a megabyte each, so that the photos come while rows are
    // left: identity number, name and category, the rest empty.
    const ReceivingTable &xx8 = *receivingTable(QStringLiteral("XX8.csv"));
    const int rows = 40000;
    QByteArray csv = xx8.header.toUtf8() + "\r\n";
    for (int i = 0; i < rows; ++i) {
        QList<QByteArray> fields(xx8.columns.size());
        // The number joins 10 fixed digits with 8 counted ones: i = 0 gives 110101199010000000 and
        // i = 39999 gives 110101199010039999, the row asked for below.
        fields[xx8.idcardColumn] = "\"1101011990" + QByteArray::number(10000000 + i) + '"';
        fields[xx8.columns.indexOf(QStringLiteral("xm"))] = "\"某人" + QByteArray::number(i) + '"';
        fields[xx8.categoryColumn] = "3";
        csv += fields.join(',') + "\r\n";
    }
    // Guards the test's own setup: with 3 the file must exceed 4 MiB, or the rows might run out
    // before the photos are ready and the case would test nothing new.
    QVERIFY(csv.size() > (readyFromCall + 1) << 20);
    QByteArray large(3 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated. The first
    // 256 bytes are then overwritten with the values 0 to 255, so that none is left to chance.
    QRandomGenerator random(20260305);
    random.fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    for (int b = 0; b < 256; ++b)
        large[b] = char(b);
    // The last photo strings together a backslash with N, a tab, both line-end characters and a
    // NUL, which a text format such as that of PostgreSQL's COPY would read as a null, a separator
    // or a row end. Its 10 bytes are counted out because of the NUL.
    const QMap<QString, QByteArray> photos{{QStringLiteral("PIC/3_110101199010000000.jpg"), QByteArray()},
                                          {QStringLiteral("PIC/7_110101199010000001.jpg"), large},
                                          {QStringLiteral("PIC/照片.jpg"), QByteArray("\xff\xd8\\N\t\r\n\x00\xff\xd9", 10)}};
    QMap<QString, QByteArray> entries = photos;
    entries.insert(QStringLiteral("DATA/XX8.csv"), csv);
    MemoryContents contents(entries, readyFromCall);

    const PackageInfo info = packageInfo(QLatin1Char('a'));
    const LoadOutcome outcome = loadPackageContents(*target, info, contents);
    QVERIFY2(outcome.status == LoadOutcome::Status::Loaded, qPrintable(outcome.reason));
    QCOMPARE(outcome.rows, rows);
    QCOMPARE(outcome.photos, 3);

    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM xx8")), QString::number(rows));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(DISTINCT idcard) FROM xx8 WHERE betosys = '3'")),
             QString::number(rows));
    QCOMPARE(count(*target, QStringLiteral("SELECT xm FROM xx8 WHERE idcard = '110101199010039999'")),
             QStringLiteral("某人39999"));
    for (auto photo = photos.cbegin(); photo != photos.cend(); ++photo) {
        // mid(4) drops "PIC/", since photos are stored by their bare name. The test for null
        // matters for the empty photo, which must arrive as zero bytes and not as a missing value.
        QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM photos WHERE name = ? AND data IS NOT NULL AND "
                                               "data = ? AND size = ?"),
                       {photo.key().mid(4), photo.value(), photo.value().size()}),
                 QStringLiteral("1"));
    }
    QCOMPARE(count(*target, QStringLiteral("SELECT idcard || '/' || betosys FROM photos WHERE size = ?"), {large.size()}),
             QStringLiteral("110101199010000001/7"));
    // The photo whose name gives no identity number is kept all the same, with both key columns
    // null.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM photos WHERE idcard IS NULL AND betosys IS NULL")),
             QStringLiteral("1"));
}

void TestPackageLoad::targetErrors_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sqlite in a missing folder") << m_dir.filePath(QStringLiteral("missing/receiving.sqlite"))
                                                << QStringLiteral("SQLite：无法创建");
    // "notes", "password" and "port" are marks rather than targets; targetErrors() turns them into
    // a real path or URL.
    QTest::newRow("sqlite over a file that is no database") << QStringLiteral("notes")
                                                            << QStringLiteral("SQLite：");
    QTest::newRow("sqlite over a folder") << m_dir.path() << QStringLiteral("SQLite：");
    QTest::newRow("postgres, wrong password") << QStringLiteral("password") << QStringLiteral("PostgreSQL：身份验证失败");
    QTest::newRow("postgres, nobody listening") << QStringLiteral("port") << QStringLiteral("PostgreSQL：无法连接服务器");
}

// One line that names the cause, never the password.
void TestPackageLoad::targetErrors()
{
    QFETCH(QString, target);
    QFETCH(QString, expected);
    if (expected.startsWith(QLatin1String("PostgreSQL")) && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString wrong = QStringLiteral("Wrong-Pw_99");
    if (target == QLatin1String("password")) {
        // A right address with a wrong password, sent over TCP, where the server was set up to
        // check it.
        target = m_server.url(wrong);
    } else if (target == QLatin1String("port")) {
        target = m_server.url();
        // Port 1 of the same host, where no server is expected to listen, so the connection itself
        // fails before any login.
        target.replace(QStringLiteral(":%1/").arg(m_server.port()), QStringLiteral(":1/"));
    } else if (target == QLatin1String("notes")) {
        target = m_dir.filePath(QStringLiteral("notes.txt"));
        QFile notes(target);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // 4096 bytes without the SQLite header: large enough to be read as a first page, and then
        // recognized as no database.
        notes.write(QByteArray(4096, 'x'));
    }
    QString error;
    QVERIFY(!ReceivingTarget::open(target, &error));
    QVERIFY2(error.startsWith(expected), qPrintable(error));
    QVERIFY(!error.contains(QLatin1Char('\n')));
    // The password tried must not show up, and below neither may the right one; a library message
    // that repeats the URL would give it away.
    QVERIFY(!error.contains(wrong));
    QVERIFY(!error.contains(TestPostgres::password()));
}

void TestPackageLoad::toolLoadsAndReports_data()
{
    TestPostgres::addTargetRows();
}

// The command a receiving office runs: one line per package, progress and warnings on
// standard error, the exit status, and neither key nor password anywhere.
void TestPackageLoad::toolLoadsAndReports()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString tool = qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/app/xxcj-package");
    QVERIFY(QFileInfo(tool).isExecutable());
    const QString into = kind == QLatin1String("sqlite") ? m_dir.filePath(QStringLiteral("tool.sqlite"))
                                                         : m_server.newDatabase(QStringLiteral("tool"));
    QVERIFY(!into.isEmpty());
    const QString missing = m_dir.filePath(QStringLiteral("20260101000000.he"));
    // Runs the tool and returns its exit code, or a negative number that matches no expected
    // status: -1 when it did not end in two minutes, -2 when the key or the password showed up in
    // its output, -3 when it crashed.
    auto run = [&](const QStringList &arguments, QString *out, QString *err) {
        QProcess process;
        process.start(tool, arguments + QStringList{QStringLiteral("--settings"), m_packages->deploymentIni()});
        if (!process.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput());
        *err = QString::fromUtf8(process.readAllStandardError());
        for (const QString &secret : {TestPackages::PackageKey, TestPackages::PackageKey.left(8), TestPostgres::password()})
            if (out->contains(secret) || err->contains(secret))
                return -2;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
    };
    const QString full = QFileInfo(m_full).fileName();
    const QString incremental = QFileInfo(m_incremental).fileName();

    QString out;
    QString err;
    // The status is 0 although the second package has two refused lines: lines put aside are
    // reported but do not count as a failed load.
    QCOMPARE(run({QStringLiteral("load"), m_full, m_incremental, QStringLiteral("--into"), into,
                  QStringLiteral("--sender"), QStringLiteral("县一")},
                 &out, &err),
             0);
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), full + QStringLiteral("：已导入，7 行，1 张照片"));
    QCOMPARE(lines.at(1), incremental + QStringLiteral("：已导入，4 行，1 张照片，2 行无法拆分，存入 rejected_lines"));
    // Each progress line and warning names its package.
    QVERIFY(err.contains(QStringLiteral("xxcj-package: %1：XX8.csv：导入 3 行").arg(full)));
    QVERIFY(err.contains(QStringLiteral("警告：%1：XX8.csv 第 ").arg(incremental)));
    QVERIFY2(out.contains(QStringLiteral("  %1（XX8.csv 第 ").arg(TestPackages::Id4)), qPrintable(out));

    // Again, with a missing and a damaged one among them.
    const QString damaged = m_dir.filePath(QStringLiteral("broken_") + full);
    QFile::remove(damaged);
    QVERIFY(QFile::copy(m_full, damaged));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting the last 16 bytes leaves a file that opens and begins like a good one, so the damage
    // has to be found from its content.
    file.resize(file.size() - 16);
    file.close();
    // One bad package does not stop the others: all three get their line, the summary counts 0 + 1
    // + 2, and the status is 1 because at least one was refused. The options stand before the
    // package paths here and after them in the first run.
    QCOMPARE(run({QStringLiteral("load"), QStringLiteral("--into"), into, m_full, missing, damaged}, &out, &err), 1);
    lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), full + QStringLiteral("：已导入过（SHA-256 相同），未作改动"));
    // The package that does not exist is named by its full path, while the others are named by
    // their file name.
    QCOMPARE(lines.at(1), missing + QStringLiteral("：拒绝导入：找不到数据包"));
    QVERIFY2(lines.at(2).startsWith(QStringLiteral("broken_") + full + QStringLiteral("：拒绝导入：")), qPrintable(out));
    QCOMPARE(lines.last(), QStringLiteral("共 3 个数据包：导入 0 个，已导入过 1 个，拒绝或失败 2 个"));

    // A target that cannot be reached: one line, status 2.
    QString unreachable = kind == QLatin1String("sqlite") ? m_dir.filePath(QStringLiteral("none/x.sqlite"))
                                                          : m_server.url();
    // This changes the PostgreSQL address alone; the SQLite path has no port in it and fails
    // because its folder is missing.
    unreachable.replace(QStringLiteral(":%1/").arg(m_server.port()), QStringLiteral(":1/"));
    QCOMPARE(run({QStringLiteral("load"), m_full, QStringLiteral("--into"), unreachable}, &out, &err), 2);
    QVERIFY(out.isEmpty());
    // A password in the URL draws one warning first.
    const bool withPassword = ReceivingTarget::showsPassword(unreachable);
    QCOMPARE(withPassword, kind == QLatin1String("postgres"));
    // One line for the failure, and for the PostgreSQL address, which carries a password, the
    // warning as a second.
    QCOMPARE(err.count(QLatin1Char('\n')), withPassword ? 2 : 1);
    QCOMPARE(err.contains(QStringLiteral("~/.pgpass")), withPassword);
    QVERIFY(err.startsWith(QStringLiteral("xxcj-package: ")));
    // Without --into there is no target, which gives the same status as one that cannot be
    // reached.
    QCOMPARE(run({QStringLiteral("load"), m_full}, &out, &err), 2);
}

void TestPackageLoad::stampsWhereverTheyStand_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("plain") << QStringLiteral("20261221183746.he") << QStringLiteral("20261221183746");
    QTest::newRow("a copy's suffix") << QStringLiteral("20261221183746 (1).he") << QStringLiteral("20261221183746");
    QTest::newRow("an office in front") << QStringLiteral("某县-20261221183746.he") << QStringLiteral("20261221183746");
    // A stamp is a run of exactly 14 digits. One digit fewer is refused, and with 15 no 14 of them
    // are picked out of the longer run.
    QTest::newRow("thirteen digits") << QStringLiteral("2026122118374.he") << QString();
    QTest::newRow("fifteen digits") << QStringLiteral("120261221183746.he") << QString();
    // Fourteen digits, but the month would be 13, so the digits must also form a real time.
    QTest::newRow("no valid time") << QStringLiteral("20261399183746.he") << QString();
    QTest::newRow("none") << QStringLiteral("package.he") << QString();
}

void TestPackageLoad::stampsWhereverTheyStand()
{
    QFETCH(QString, name);
    QFETCH(QString, stamp);
    QCOMPARE(packageStamp(name), stamp);
    // The two functions have to agree: a name has a problem exactly when no stamp is found in it.
    QCOMPARE(packageNameProblem(name).isEmpty(), !stamp.isEmpty());
}

void TestPackageLoad::targetsAsUsersWriteThem_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("password");
    QTest::newRow("file") << QStringLiteral("receiving.sqlite") << false << false;
    // An equals sign alone does not make a connection string, or this file name would be taken for
    // a server.
    QTest::newRow("file with an equals sign") << QStringLiteral("a=b.sqlite") << false << false;
    QTest::newRow("service") << QStringLiteral("service=probe") << true << false;
    QTest::newRow("keywords") << QStringLiteral("host=db dbname=receiving user=loader") << true << false;
    QTest::newRow("keywords with a password") << QStringLiteral("host=db password=x dbname=r") << true << true;
    QTest::newRow("url") << QStringLiteral("postgresql://loader@db/receiving") << true << false;
    QTest::newRow("url with a password") << QStringLiteral("postgres://loader:secret@db/receiving") << true << true;
    // libpq also accepts the password as a parameter after the question mark, so looking between
    // the user name and the "@" is not enough.
    QTest::newRow("url with a password parameter") << QStringLiteral("postgresql://db/r?password=x") << true << true;
}

void TestPackageLoad::targetsAsUsersWriteThem()
{
    QFETCH(QString, target);
    QFETCH(bool, server);
    QFETCH(bool, password);
    QCOMPARE(ReceivingTarget::isServer(target), server);
    QCOMPARE(ReceivingTarget::showsPassword(target), password);
}

// An SQLite file of another program: refused with the reason, and not a table added to it.
void TestPackageLoad::anotherProgramsDatabaseIsUntouched()
{
    const QString file = m_dir.filePath(QStringLiteral("other.db"));
    {
        QString error;
        std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(file, &error);
        QVERIFY2(target, qPrintable(error));
        // Opening succeeds and leaves room for a foreign table; it is prepareSchema() that has to
        // notice it and refuse.
        QVERIFY(target->exec(QStringLiteral("CREATE TABLE notes (id INTEGER, text TEXT)")));
        QVERIFY(!target->prepareSchema());
        QVERIFY2(target->lastError().contains(QStringLiteral("不是接收数据库")), qPrintable(target->lastError()));
        // sqlite_master lists the objects in the file. The count of 1 is the foreign table itself,
        // so the refusal came before anything was created.
        QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringLiteral("1"));
    }
    // An empty file that another program marked as its own in the header is refused as well.
    {
        QString error;
        std::unique_ptr<ReceivingTarget> marked =
            ReceivingTarget::open(m_dir.filePath(QStringLiteral("marked.db")), &error);
        QVERIFY2(marked, qPrintable(error));
        // The application id is a number in the SQLite file header that tells whose file it is.
        // The file has no tables, so the id alone must be enough for the refusal.
        QVERIFY(marked->exec(QStringLiteral("PRAGMA application_id = 1234")));
        QVERIFY(!marked->prepareSchema());
        QCOMPARE(count(*marked, QStringLiteral("SELECT count(*) FROM sqlite_master")), QStringLiteral("0"));
    }
    // A receiving database made before is taken as it is, and an empty file becomes one.
    std::unique_ptr<ReceivingTarget> again = openTarget(QStringLiteral("sqlite"), QStringLiteral("road"));
    // road.sqlite is the file that fullThenIncrementalThenAgain() filled, when that test has run
    // before; its schema must be accepted a second time without an error.
    QVERIFY(again && again->lastError().isEmpty());
    std::unique_ptr<ReceivingTarget> fresh = openTarget(QStringLiteral("sqlite"), QStringLiteral("fresh"));
    QVERIFY(fresh && fresh->lastError().isEmpty());
    // prepareSchema() leaves its own id in the header of a new file. SQLite answers in decimal, as
    // QString::number() writes it.
    QCOMPARE(count(*fresh, QStringLiteral("PRAGMA application_id")), QString::number(0x5858434A));
}

// Two loads into one new SQLite file at once: the second waits for the first and says so, and
// both packages are there.
void TestPackageLoad::secondLoaderWaitsForTheFirst()
{
    const QString tool = qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/app/xxcj-package");
    const QString into = m_dir.filePath(QStringLiteral("together.sqlite"));
    // The receiving office's own settings: the package key alone.
    const QString ini = m_dir.filePath(QStringLiteral("receiving.ini"));
    QFile settings(ini);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[deployment]\nPackageKey=" + TestPackages::PackageKey.toUtf8() + "\n");
    settings.close();
    QProcess first;
    QProcess second;
    // Both are started before either is waited for, so that they can meet over creating the file
    // and its schema as well as over writing rows. SQLite admits one writer at a time, so one of
    // them has to wait.
    for (QProcess *process : {&first, &second}) {
        process->start(tool, {QStringLiteral("load"), process == &first ? m_full : m_incremental,
                              QStringLiteral("--into"), into, QStringLiteral("--settings"), ini});
    }
    for (QProcess *process : {&first, &second}) {
        QVERIFY(process->waitForFinished(120000));
        // A loader that gave up on a locked file would end with another status, and its own
        // message is then shown.
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    std::unique_ptr<ReceivingTarget> target = openTarget(QStringLiteral("sqlite"), QStringLiteral("together"));
    QVERIFY(target);
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("2"));
}

void TestPackageLoad::craftedContentsStayBounded_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // The long line counts as one refused line, so the package itself still loads; the other two
    // go over a limit and refuse the package.
    QTest::newRow("a single line of 1.5 GiB") << "line" << int(LoadOutcome::Status::Loaded) << "";
    QTest::newRow("line ends only") << "ends" << int(LoadOutcome::Status::Refused) << "无法拆分的数据行超过 10000 行";
    QTest::newRow("a photo of 1 GiB") << "photo" << int(LoadOutcome::Status::Refused) << "照片 PIC/3_1.jpg 超过 20 MB";
}

// What a crafted package unpacks to never sits in memory: a line longer than the columns allow
// is kept aside by its length, a flood of empty lines refuses the package, and so does a photo
// over the limit; the load's memory grows by less than 300 MB.
void TestPackageLoad::craftedContentsStayBounded()
{
    QFETCH(QString, content);
    QFETCH(int, status);
    QFETCH(QString, reason);
    std::unique_ptr<ReceivingTarget> target = openTarget(QStringLiteral("sqlite"), QStringLiteral("crafted_") + content);
    QVERIFY(target);
    const QByteArray header = receivingTable(QStringLiteral("XX8.csv"))->header.toUtf8() + "\r\n";
    QMap<QString, StreamContents::Entry> entries;
    if (content == QLatin1String("line"))
        entries.insert(QStringLiteral("DATA/XX8.csv"), {header + "\"1\",\"", "a", qint64(3) << 29});
    // 512 MiB of two-byte line ends make 268,435,456 empty lines, far over the 10,000 refused
    // lines allowed, so the load must break off early and not store them.
    if (content == QLatin1String("ends"))
        entries.insert(QStringLiteral("DATA/XX8.csv"), {header, "\r\n", qint64(1) << 29});
    // The table file has just its header here, so the refusal can come from the photo alone.
    if (content == QLatin1String("photo")) {
        entries.insert(QStringLiteral("DATA/XX8.csv"), {header, "", 0});
        entries.insert(QStringLiteral("PIC/3_1.jpg"), {{}, "\xff", qint64(1) << 30});
    }
    StreamContents contents(entries);
    const PackageInfo info = packageInfo(QLatin1Char('c'));
    // Taken after the target is open and the entries are made, so that their memory is not charged
    // to the load.
    const qint64 before = peakMemory();
    const LoadOutcome outcome = loadPackageContents(*target, info, contents);
    QCOMPARE(int(outcome.status), status);
    QVERIFY2(reason.isEmpty() || outcome.reason.startsWith(reason), qPrintable(outcome.reason));
    // The smallest of the three contents is 512 MiB, so holding any of them whole would go over
    // this bound.
    QVERIFY2(peakMemory() - before < qint64(300) << 20, qPrintable(QString::number((peakMemory() - before) >> 20)));
    if (content == QLatin1String("line")) {
        QCOMPARE(outcome.rejected, 1);
        // Just the start of the line is stored; its true length is given in the reason.
        QCOMPARE(count(*target, QStringLiteral("SELECT length(line) FROM rejected_lines")), QStringLiteral("4096"));
        // The line opens with the 5 bytes "1"," and goes on with 3 * 2^29 = 1610612736 times the
        // letter a, 1610612741 in all. The closing quote never comes.
        QVERIFY(count(*target, QStringLiteral("SELECT reason FROM rejected_lines")).contains(QStringLiteral("该行长 1610612741 字节")));
    } else {
        // Rows or photo bytes taken in before the limit was reached must not leave a package entry
        // behind.
        QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("0"));
    }
}

// More persons than the load holds in memory: they pass through a temporary table, each once.
void TestPackageLoad::manyPersonsGoThroughTheDatabase()
{
    std::unique_ptr<ReceivingTarget> target = openTarget(QStringLiteral("sqlite"), QStringLiteral("many"));
    QVERIFY(target);
    const int persons = 230000;
    QByteArray opinions = receivingTable(QStringLiteral("XX1.csv"))->header.toUtf8();
    QByteArray log = receivingTable(QStringLiteral("XX21.csv"))->header.toUtf8();
    for (int i = 0; i < persons; ++i) {
        const QByteArray id = "\"P" + QByteArray::number(1000000 + i) + '"';
        // The line end is put before each line and not after it, so the file does not close with a
        // CR LF, which would leave the reader an empty last line.
        opinions += "\r\n" + id + ",\"x\",3";
        // Every second person appears in this file too, 115,000 of them, so the same key arrives
        // from two files and has to be counted once.
        if (i % 2 == 0)
            log += "\r\n" + id + ",\"y\",3";
    }
    MemoryContents contents({{QStringLiteral("DATA/XX1.csv"), opinions}, {QStringLiteral("DATA/XX21.csv"), log}}, 0);
    const PackageInfo info = packageInfo(QLatin1Char('d'));
    const LoadOutcome outcome = loadPackageContents(*target, info, contents);
    QVERIFY2(outcome.status == LoadOutcome::Status::Loaded, qPrintable(outcome.reason));
    // The files hold 345,000 rows between them; a result of 230,000 shows that the second sight of
    // a person added no entry.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM package_persons")), QString::number(persons));
    // The view still finds each row when its person was recorded by way of the temporary table.
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM latest_xx21")), QString::number(persons / 2));
}

namespace {

// A person of a crafted package: one basic row (or, with no name, a line of it that cannot be
// split), work rows, maybe a photo.
struct Carried {
    char who = 'A';
    QString name;
    QStringList works;
    bool photo = false;
};

QString identity(char who)
{
    return QStringLiteral("11010119900101001") + QLatin1Char(who);
}

QByteArray csvLine(const ReceivingTable &table, char who, const QMap<QString, QByteArray> &values)
{
    QList<QByteArray> fields(table.columns.size());
    fields[table.idcardColumn] = '"' + identity(who).toUtf8() + '"';
    fields[table.categoryColumn] = "3";
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        fields[table.columns.indexOf(value.key())] = value.value();
    return fields.join(',') + "\r\n";
}

MemoryContents craftedPackage(const QList<Carried> &persons)
{
    const ReceivingTable &basic = *receivingTable(QStringLiteral("XX8.csv"));
    const ReceivingTable &work = *receivingTable(QStringLiteral("XX6.csv"));
    QByteArray xx8 = basic.header.toUtf8() + "\r\n";
    QByteArray xx6 = work.header.toUtf8() + "\r\n";
    QMap<QString, QByteArray> entries;
    for (const Carried &person : persons) {
        // Two texts without a width, the first holding "\",\"": the line splits two ways.
        xx8 +=
            person.name.isEmpty()
                ? csvLine(basic, person.who,
                          {{QStringLiteral("zhbyxx"), "\"某大学\",\"某学院\""}, {QStringLiteral("zy"), "\"某专业\""}})
                : csvLine(basic, person.who, {{QStringLiteral("xm"), '"' + person.name.toUtf8() + '"'}});
        for (const QString &unit : person.works)
            xx6 += csvLine(work, person.who, {{QStringLiteral("szdw"), '"' + unit.toUtf8() + '"'}});
        if (person.photo)
            entries.insert(QStringLiteral("PIC/3_") + identity(person.who) + QStringLiteral(".jpg"),
                           "\xff\xd8\xff\xd9");
    }
    entries.insert(QStringLiteral("DATA/XX8.csv"), xx8);
    entries.insert(QStringLiteral("DATA/XX6.csv"), xx6);
    return MemoryContents(entries, 0);
}

// Every current row of the persons above, each package named by its label: "xx8 A 甲@p1!p4" is
// A's basic row from p1, marked with the line of p4 that could not be split.
QStringList currentRows(ReceivingTarget &target, const QMap<QString, QString> &labels)
{
    QStringList rows;
    const auto person = [](const QString &idcard) { return idcard.right(1); };
    for (const auto &[sql, kind] :
         {std::pair{QStringLiteral("SELECT idcard, coalesce(xm, '-'), package_id, rejected_package_id FROM latest_xx8"),
                    QStringLiteral("xx8")},
          std::pair{QStringLiteral("SELECT idcard, szdw, package_id, rejected_package_id FROM latest_xx6"),
                    QStringLiteral("xx6")},
          std::pair{QStringLiteral("SELECT idcard, name, package_id, NULL FROM latest_photos"),
                    QStringLiteral("photo")}}) {
        const std::optional<QList<QStringList>> found = target.rows(sql);
        if (!found)
            return {QStringLiteral("error: ") + target.lastError()};
        for (const QStringList &row : *found)
            rows << QStringLiteral("%1 %2 %3@%4%5")
                        .arg(kind, person(row.at(0)), kind == QLatin1String("photo") ? QString() : row.at(1),
                             labels.value(row.at(2), row.at(2)),
                             row.at(3).isNull() ? QString() : QLatin1Char('!') + labels.value(row.at(3)));
    }
    rows.sort();
    return rows;
}

} // namespace

QString TestPackageLoad::where(const QString &kind, const QString &name)
{
    return kind == QLatin1String("sqlite") ? m_dir.filePath(name + QStringLiteral(".sqlite"))
                                           : m_server.newDatabase(name);
}

void TestPackageLoad::currentRowsFollowTheNewestCarrier_data()
{
    TestPostgres::addTargetRows();
}

// Packages of one sender loaded out of order, with equal stamps, a newest line that cannot be
// split, another sender's package, then taken back one by one: after each step the current
// rows are those of the newest package carrying the person.
void TestPackageLoad::currentRowsFollowTheNewestCarrier()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString into = where(kind, QStringLiteral("current_rows"));
    QVERIFY(!into.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    QVERIFY2(target, qPrintable(error));

    struct Step {
        QString label; // a package to load, or "-label" to take it back
        QString stamp;
        QString sender;
        QList<Carried> persons;
        QStringList current;
    };
    const QString s1 = QStringLiteral("20260101080000");
    const QString s2 = QStringLiteral("20260201080000");
    const QString s3 = QStringLiteral("20260301080000");
    const QString one = QStringLiteral("县一");
    const QList<Step> steps{
        {QStringLiteral("p1"),
         s2,
         one,
         {{'A', QStringLiteral("甲2"), {QStringLiteral("厂"), QStringLiteral("所")}, true},
          {'B', QStringLiteral("乙2"), {}, false}},
         {QStringLiteral("photo A @p1"), QStringLiteral("xx6 A 厂@p1"), QStringLiteral("xx6 A 所@p1"),
          QStringLiteral("xx8 A 甲2@p1"), QStringLiteral("xx8 B 乙2@p1")}},
        // An older package loaded later leaves the newer rows current.
        {QStringLiteral("p2"),
         s1,
         one,
         {{'A', QStringLiteral("甲1"), {QStringLiteral("校")}, true}},
         {QStringLiteral("photo A @p1"), QStringLiteral("xx6 A 厂@p1"), QStringLiteral("xx6 A 所@p1"),
          QStringLiteral("xx8 A 甲2@p1"), QStringLiteral("xx8 B 乙2@p1")}},
        // The same stamp loaded later wins, and replaces all it carries: no work rows, no photo.
        {QStringLiteral("p3"),
         s2,
         one,
         {{'A', QStringLiteral("甲3"), {}, false}},
         {QStringLiteral("xx8 A 甲3@p3"), QStringLiteral("xx8 B 乙2@p1")}},
        // Lines that cannot be split: the rows before stay, marked; C has none before.
        {QStringLiteral("p4"),
         s3,
         one,
         {{'A', QString(), {QStringLiteral("院")}, false}, {'B', QString(), {}, false}, {'C', QString(), {}, false}},
         {QStringLiteral("xx6 A 院@p4"), QStringLiteral("xx8 A 甲3@p3!p4"), QStringLiteral("xx8 B 乙2@p1!p4"),
          QStringLiteral("xx8 C -@p4!p4")}},
        {QStringLiteral("p5"),
         s1,
         QStringLiteral("县二"),
         {{'A', QStringLiteral("丙"), {}, true}},
         {QStringLiteral("photo A @p5"), QStringLiteral("xx6 A 院@p4"), QStringLiteral("xx8 A 丙@p5"),
          QStringLiteral("xx8 A 甲3@p3!p4"), QStringLiteral("xx8 B 乙2@p1!p4"), QStringLiteral("xx8 C -@p4!p4")}},
        {QStringLiteral("-p4"),
         {},
         {},
         {},
         {QStringLiteral("photo A @p5"), QStringLiteral("xx8 A 丙@p5"), QStringLiteral("xx8 A 甲3@p3"),
          QStringLiteral("xx8 B 乙2@p1")}},
        {QStringLiteral("-p3"),
         {},
         {},
         {},
         {QStringLiteral("photo A @p1"), QStringLiteral("photo A @p5"), QStringLiteral("xx6 A 厂@p1"),
          QStringLiteral("xx6 A 所@p1"), QStringLiteral("xx8 A 丙@p5"), QStringLiteral("xx8 A 甲2@p1"),
          QStringLiteral("xx8 B 乙2@p1")}},
        {QStringLiteral("-p1"),
         {},
         {},
         {},
         {QStringLiteral("photo A @p2"), QStringLiteral("photo A @p5"), QStringLiteral("xx6 A 校@p2"),
          QStringLiteral("xx8 A 丙@p5"), QStringLiteral("xx8 A 甲1@p2")}},
    };
    QMap<QString, QString> labels; // package id -> label
    for (const Step &step : steps) {
        if (step.label.startsWith(QLatin1Char('-'))) {
            const RemoveOutcome removed = removePackage(*target, labels.key(step.label.mid(1)));
            QVERIFY2(removed.status == RemoveOutcome::Status::Removed, qPrintable(removed.error));
        } else {
            PackageInfo info;
            info.fileName = step.stamp + QStringLiteral(".he");
            info.sha256 = QString(64, QLatin1Char('0')) + step.label;
            info.stamp = step.stamp;
            info.sender = step.sender;
            MemoryContents contents = craftedPackage(step.persons);
            const LoadOutcome outcome = loadPackageContents(*target, info, contents);
            QVERIFY2(outcome.status == LoadOutcome::Status::Loaded, qPrintable(outcome.reason));
            QCOMPARE(outcome.rejectedPersons.size(),
                     std::count_if(step.persons.cbegin(), step.persons.cend(),
                                   [](const Carried &person) { return person.name.isEmpty(); }));
            labels.insert(count(*target, QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {info.sha256}),
                          step.label);
        }
        QCOMPARE(currentRows(*target, labels), step.current);
    }
}

void TestPackageLoad::earlierDatabaseIsBroughtUpToDate_data()
{
    currentRowsFollowTheNewestCarrier_data();
}

// A database the previous version made has the tables and views but no current sources: the
// persons per sender are still counted, and the next load fills the sources from the rows.
void TestPackageLoad::earlierDatabaseIsBroughtUpToDate()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString into = where(kind, QStringLiteral("earlier"));
    QVERIFY(!into.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    QVERIFY2(target, qPrintable(error));
    const auto loadCrafted = [&](const QString &stamp, const QString &sha, const QString &sender,
                                 const QList<Carried> &persons) {
        PackageInfo info;
        info.fileName = stamp + QStringLiteral(".he");
        info.sha256 = QString(64, QLatin1Char('e')) + sha;
        info.stamp = stamp;
        info.sender = sender;
        MemoryContents contents = craftedPackage(persons);
        return loadPackageContents(*target, info, contents).status == LoadOutcome::Status::Loaded;
    };
    QVERIFY(loadCrafted(
        QStringLiteral("20260101080000"), QStringLiteral("1"), QStringLiteral("县一"),
        {{'A', QStringLiteral("甲1"), {QStringLiteral("厂")}, true}, {'B', QStringLiteral("乙1"), {}, false}}));
    QVERIFY(loadCrafted(QStringLiteral("20260201080000"), QStringLiteral("2"), QStringLiteral("县一"),
                        {{'A', QString(), {}, false}}));
    const QStringList before = currentRows(*target, {});
    QCOMPARE(before.size(), 2); // A's first row, marked, and B's

    // As the previous version left it: views of the same columns over the tables, the index
    // by person alone, and neither current sources nor the schema's digest.
    const QString cascade = kind == QLatin1String("sqlite") ? QString() : QStringLiteral(" CASCADE");
    for (const QString &table :
         {QStringLiteral("current_persons"), QStringLiteral("current_exceptions"), QStringLiteral("receiving_schema")})
        QVERIFY2(target->exec(QStringLiteral("DROP TABLE ") + table + cascade), qPrintable(target->lastError()));
    for (const ReceivingTable &table : receivingTables()) {
        const QString view = QStringLiteral("latest_") + table.name;
        QVERIFY(target->exec(QStringLiteral("DROP VIEW IF EXISTS ") + view));
        QVERIFY(target->exec(QStringLiteral("CREATE VIEW ") + view +
                             QStringLiteral(" AS SELECT t.*, CAST(NULL AS "
                                            "BIGINT) AS rejected_package_id, "
                                            "CAST(NULL AS INTEGER) AS "
                                            "rejected_line_no FROM ") +
                             table.name + QStringLiteral(" t")));
        QVERIFY(target->exec(QStringLiteral("DROP INDEX ") + table.name + QStringLiteral("_person_package")));
        QVERIFY(target->exec(QStringLiteral("CREATE INDEX ") + table.name + QStringLiteral("_person ON ") + table.name +
                             QStringLiteral(" (idcard, betosys)")));
    }
    QVERIFY(target->exec(QStringLiteral("DROP VIEW IF EXISTS latest_photos")));
    QVERIFY(target->exec(QStringLiteral("CREATE VIEW latest_photos AS SELECT * FROM photos")));
    std::optional<QList<SenderSummary>> senders = senderSummaries(*target);
    QVERIFY2(senders && senders->size() == 1, qPrintable(target->lastError()));
    QCOMPARE(senders->first().personsPerCategory.value(3), 2);

    QVERIFY(loadCrafted(QStringLiteral("20260301080000"), QStringLiteral("3"), QStringLiteral("县二"),
                        {{'D', QStringLiteral("丁"), {}, false}}));
    QCOMPARE(currentRows(*target, {}).size(), before.size() + 1);
    QStringList after = currentRows(*target, {});
    after.removeOne(QStringLiteral("xx8 D 丁@") + count(*target, QStringLiteral("SELECT max(id) FROM packages")));
    QCOMPARE(after, before);
    senders = senderSummaries(*target);
    QVERIFY(senders && senders->size() == 2);
    QCOMPARE(senders->first().personsPerCategory.value(3), 2);
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM current_persons")), QStringLiteral("3"));
}

void TestPackageLoad::failedLoadLeavesNewDatabaseEmpty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dryRun");
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::addRow("%s, refused after its rows", qPrintable(kind)) << kind << false;
        QTest::addRow("%s, dry run", qPrintable(kind)) << kind << true;
    }
}

// The receiving tables of a new database are made in the load's transaction: a load that does
// not commit leaves the database as empty as it found it.
void TestPackageLoad::failedLoadLeavesNewDatabaseEmpty()
{
    QFETCH(QString, kind);
    QFETCH(bool, dryRun);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const QString into =
        where(kind, QStringLiteral("empty_%1").arg(dryRun ? QStringLiteral("dry") : QStringLiteral("refused")));
    QVERIFY(!into.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    QVERIFY2(target, qPrintable(error));
    PackageInfo info = packageInfo(QLatin1Char('f'));
    info.dryRun = dryRun;
    // Twice on one connection: the second load makes the tables anew.
    for (int round = 0; round < 2; ++round) {
        MemoryContents contents = craftedPackage({{'A', QStringLiteral("甲"), {QStringLiteral("厂")}, true}});
        const LoadOutcome outcome = loadPackageContents(*target, info, contents, {}, [dryRun] {
            return dryRun ? QStringList() : QStringList{QStringLiteral("校验未通过")};
        });
        QCOMPARE(int(outcome.status), int(dryRun ? LoadOutcome::Status::DryRun : LoadOutcome::Status::Refused));
        QCOMPARE(target->tablesNamed({}), 0);
        QCOMPARE(count(*target,
                       kind == QLatin1String("sqlite")
                           ? QStringLiteral("SELECT count(*) FROM sqlite_master")
                           : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace "
                                            "n ON n.oid = c.relnamespace WHERE n.nspname = current_schema()")),
                 QStringLiteral("0"));
    }
}

void TestPackageLoad::removeIsOneTransaction_data()
{
    currentRowsFollowTheNewestCarrier_data();
}

// A removal that fails half-way changes nothing; each table it deletes from finds the
// package's rows by index.
void TestPackageLoad::removeIsOneTransaction()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const bool lite = kind == QLatin1String("sqlite");
    const QString into = where(kind, QStringLiteral("remove_fault"));
    QVERIFY(!into.isEmpty());
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    QVERIFY2(target, qPrintable(error));
    for (const auto &[digit, stamp, name] : {std::tuple{QLatin1Char('1'), QStringLiteral("20260101080000"), "甲1"},
                                             std::tuple{QLatin1Char('2'), QStringLiteral("20260201080000"), "甲2"}}) {
        PackageInfo info = packageInfo(digit);
        info.fileName = stamp + QStringLiteral(".he");
        info.stamp = stamp;
        MemoryContents contents = craftedPackage({{'A', QString::fromUtf8(name), {QStringLiteral("厂")}, true}});
        QCOMPARE(int(loadPackageContents(*target, info, contents).status), int(LoadOutcome::Status::Loaded));
    }
    const QStringList before = currentRows(*target, {});
    const QString newest = count(*target, QStringLiteral("SELECT max(id) FROM packages"));
    // The database refuses to delete work rows, after the photos and persons went.
    QVERIFY2(target->exec(lite ? QStringLiteral("CREATE TRIGGER xx6_keep BEFORE DELETE ON xx6 BEGIN SELECT "
                                                "RAISE(ABORT, 'kept'); END")
                               : QStringLiteral("CREATE FUNCTION keep() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                                "RAISE EXCEPTION 'kept'; END$$")),
             qPrintable(target->lastError()));
    if (!lite)
        QVERIFY(target->exec(QStringLiteral("CREATE TRIGGER xx6_keep BEFORE DELETE ON xx6 FOR EACH ROW EXECUTE "
                                            "FUNCTION keep()")));
    const RemoveOutcome outcome = removePackage(*target, newest);
    QCOMPARE(int(outcome.status), int(RemoveOutcome::Status::Failed));
    QVERIFY2(outcome.error.contains(QLatin1String("kept")), qPrintable(outcome.error));
    QCOMPARE(currentRows(*target, {}), before);
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM package_persons WHERE package_id = ?"), {newest}),
             QStringLiteral("1"));
    QCOMPARE(count(*target, QStringLiteral("SELECT count(*) FROM photos WHERE package_id = ?"), {newest}),
             QStringLiteral("1"));

    if (!lite)
        return;
    for (const QString &table : packageRowTables()) {
        const std::optional<QList<QStringList>> plan = target->rows(QStringLiteral("EXPLAIN QUERY PLAN DELETE FROM ") +
                                                                        table + QStringLiteral(" WHERE package_id = ?"),
                                                                    {newest});
        QVERIFY(plan && !plan->isEmpty());
        QVERIFY2(plan->first().last().startsWith(QLatin1String("SEARCH")),
                 qPrintable(table + u' ' + plan->first().last()));
    }
}

QTEST_MAIN(TestPackageLoad)
#include "tst_packageload.moc"
