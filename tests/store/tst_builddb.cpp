/*
 * Runs the xxcj_builddb tool as a separate process and judges it by its exit code, its error
 * output and the database it leaves, which is then opened through Store. Before each test, init
 * writes a deployment.ini and two short seed lists into a temporary folder. The tests pass the
 * database, settings and data paths in that order and spoil one input where a failure is wanted.
 * The tool is found through XXCJ_BINARY_DIR and the repository's own lists through
 * XXCJ_SOURCE_DIR. Tests that need the sqlcipher shell or those lists skip themselves when they
 * are absent.
 */
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// init writes this same value as DatabasePassword, so a database built from that file opens with
// it.
const QString kKey = QStringLiteral("Build_Key_123");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

struct Run {
    // Stays -1 when the program did not end normally. That is neither success nor an exit code
    // above zero, so a crash cannot pass for an orderly refusal.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A program that cannot start, crashes or runs longer than 60 seconds gives the default Run with
// empty output. Otherwise the output is read after the end, from what QProcess has buffered.
Run run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestBuildDb : public QObject {
    Q_OBJECT

private slots:
    void init();
    void buildsKeyedSeededDatabase();
    void refusesToOverwrite();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void shellNeedsTheKey();
    void buildsFromTheRepositoryLists();

private:
    QString m_builder;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
    QString m_ini;
    QString m_data;
};

void TestBuildDb::init()
{
    m_builder = qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/tools/xxcj_builddb");
    // With XXCJ_BINARY_DIR unset the path is just /tools/xxcj_builddb, so this stops the test with
    // a clear message before every run fails without a reason.
    QVERIFY2(QFileInfo(m_builder).isExecutable(), "build the xxcj_builddb target first");
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = m_dir->filePath(QStringLiteral("LocalRes.dll"));
    m_ini = m_dir->filePath(QStringLiteral("deployment.ini"));
    m_data = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_data));
    writeFile(m_ini, "[deployment]\nDatabasePassword=" + kKey.toUtf8() +
                         "\nAdminInitialPassword=abcdefghij1\nAccountOffsetPair=3,7\nZipOffsetPair=5,2\n"
                         "PackageKey=abcdefghij0123456789._\n");
    // Two sections with three entries in all, plus a comment line and a blank line that must not
    // become entries.
    writeFile(m_data + QStringLiteral("/dictionary.txt"), "# test\n[民族]\n汉族\n回族\n\n[学历]\n博士\n");
    writeFile(m_data + QStringLiteral("/city.txt"), "[山东省]\n济南市\n青岛市\n[北京市]\n东城区\n");
}

void TestBuildDb::buildsKeyedSeededDatabase()
{
    const Run result = run(m_builder, {m_db, m_ini, m_data});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // Takes away read and write for the owner and the current user and expects nothing to remain.
    // Mode 0600 leaves nothing, while 0640 would leave ReadGroup and 0700 the execute bits.
    QCOMPARE(QFileInfo(m_db).permissions() &
                 ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::Permissions());

    auto store = Store::open(m_db, kKey);
    QVERIFY(store);
    const auto dictionary = store->query(QStringLiteral("select Type, ID, NAME from jcxx"));
    QVERIFY(dictionary);
    // The ID starts again at 1 in each section: 民族 has 1 and 2, then 学历 has 1. The query has no
    // order by, so the comparison also relies on rows coming back as they stand in the list.
    QCOMPARE(dictionary->rows, (QList<QVariantList>{{QStringLiteral("民族"), qlonglong(1), QStringLiteral("汉族")},
                                                    {QStringLiteral("民族"), qlonglong(2), QStringLiteral("回族")},
                                                    {QStringLiteral("学历"), qlonglong(1), QStringLiteral("博士")}}));
    // 学历 is not one of the editor's built-in types, so a config row names it.
    const auto extra = store->query(QStringLiteral("select ConfigName, ConfigValue from config"));
    QVERIFY(extra);
    QCOMPARE(extra->rows, (QList<QVariantList>{{QStringLiteral("数据字典"), QStringLiteral("学历")}}));
    const auto cities = store->query(QStringLiteral("select ProvinceName, CityName from city"));
    QVERIFY(cities);
    QCOMPARE(cities->rows, (QList<QVariantList>{{QStringLiteral("山东省"), QStringLiteral("济南市")},
                                                {QStringLiteral("山东省"), QStringLiteral("青岛市")},
                                                {QStringLiteral("北京市"), QStringLiteral("东城区")}}));
    // An underscore matches any character in LIKE, so it is escaped to count only names that begin
    // with t_ and not every name with a t in front.
    QCOMPARE(
        store->SqlScalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name like 't\\_%' "
                                        "escape '\\'")),
        QStringLiteral("30"));
    // A fresh database holds no row in yhxx.
    QVERIFY(!store->SqlExists(QStringLiteral("select 1 from yhxx")));
}

void TestBuildDb::refusesToOverwrite()
{
    QCOMPARE(run(m_builder, {m_db, m_ini, m_data}).exitCode, 0);
    QFile file(m_db);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Keeps the bytes of the first build, so the comparison at the end catches any change, even
    // one that leaves a database that still opens.
    const QByteArray before = file.readAll();
    file.close();

    const Run again = run(m_builder, {m_db, m_ini, m_data});
    QVERIFY(again.exitCode != 0);
    // One newline means one line of message. It also rules out a crash, for which run returns no
    // error text.
    QCOMPARE(again.err.count('\n'), 1);
    QVERIFY(again.err.contains("exists"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestBuildDb::failuresLeaveNoFile_data()
{
    // fault names the input that failuresLeaveNoFile spoils. A name it does not know falls to its
    // last branch, which drops an argument.
    QTest::addColumn<QString>("fault");
    QTest::newRow("no deployment.ini") << QStringLiteral("ini");
    QTest::newRow("bad dictionary") << QStringLiteral("dictionary");
    QTest::newRow("no city list") << QStringLiteral("city");
    QTest::newRow("wrong argument count") << QStringLiteral("args");
}

void TestBuildDb::failuresLeaveNoFile()
{
    QFETCH(QString, fault);
    QStringList args{m_db, m_ini, m_data};
    if (fault == QLatin1String("ini"))
        QVERIFY(QFile::remove(m_ini));
    else if (fault == QLatin1String("dictionary"))
        writeFile(m_data + QStringLiteral("/dictionary.txt"), "汉族 outside any section\n");
    else if (fault == QLatin1String("city"))
        QVERIFY(QFile::remove(m_data + QStringLiteral("/city.txt")));
    else
        args.removeLast();
    const Run result = run(m_builder, args);
    // Greater than zero, not just different from it, because run gives -1 for a crash or a
    // timeout.
    QVERIFY(result.exitCode > 0);
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(m_db));
    // SQLite names its rollback journal after the database with this ending, so a build broken off
    // half-way could leave it behind.
    QVERIFY(!QFileInfo::exists(m_db + QStringLiteral("-journal")));
}

void TestBuildDb::shellNeedsTheKey()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        QSKIP("no sqlcipher shell");
    QCOMPARE(run(m_builder, {m_db, m_ini, m_data}).exitCode, 0);
    const Run without = run(shell, {m_db, QStringLiteral("select count(*) from jcxx;")});
    // The seed list has three entries, so a 3 in the output would mean the shell had read the
    // table without the key.
    QVERIFY(!without.out.contains('3'));
    QVERIFY(!without.err.isEmpty());
    const Run with = run(shell, {m_db, QStringLiteral("PRAGMA key='%1'; select count(*) from jcxx;").arg(kKey)});
    QCOMPARE(with.out.trimmed().split('\n').last(), QByteArray("3"));
}

void TestBuildDb::buildsFromTheRepositoryLists()
{
    const QString data = qEnvironmentVariable("XXCJ_SOURCE_DIR") + QStringLiteral("/data");
    if (!QFile::exists(data + QStringLiteral("/dictionary.txt")) || !QFile::exists(data + QStringLiteral("/city.txt")))
        QSKIP("the delivered seed lists are not in the source tree yet");
    // Takes the settings from init but the lists from the repository. The checks below ask only
    // whether rows exist, so the lists can grow without a change here.
    const Run result = run(m_builder, {m_db, m_ini, data});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    auto store = Store::open(m_db, kKey);
    QVERIFY(store);
    QVERIFY(store->SqlExists(QStringLiteral("select 1 from jcxx")));
    QVERIFY(store->SqlExists(QStringLiteral("select 1 from city")));
    // Passes only if the delivered dictionary has at least one type that is not built into the
    // editor.
    QVERIFY(store->SqlExists(QStringLiteral("select 1 from config where ConfigName='数据字典'")));
}

QTEST_GUILESS_MAIN(TestBuildDb)
#include "tst_builddb.moc"
