#include "export/ExportJob.h"
#include "export/ExportRecovery.h"
#include "export/package/PackageProof.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestStore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sched.h>
#include <sys/mount.h>

namespace {

const QString DatabaseKey = QStringLiteral("Test_Key_1234");
const QByteArray PackageKey = "pk_0123456789abcdef.xy";
const QString Scope = QStringLiteral("(1,2,3,4,5,6,7,8,9,10,11)");

bool g_ownMounts = false;

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Persons in every category, each with a study row, a work row, a log row and a change
// record; every photoEvery-th one with a photo.
bool fillStore(Store &store, const QString &appDir, int persons, int photoEvery, int textBytes)
{
    const QString photo = appDir + QStringLiteral("/Photo/source.jpg");
    QDir().mkpath(appDir + QStringLiteral("/Photo"));
    QImage image(320, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    if (!image.save(photo, "JPEG", 95))
        return false;
    const QString text = QString(textBytes, QLatin1Char('x'));
    Transaction tx(store);
    for (int i = 1; i <= persons; ++i) {
        const QString id = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
        const int category = 1 + i % 11;
        const bool ok =
            store.ExecSql(
                QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, ZPWJ, CSRQ, BZ, RCLX, ZT) "
                               "values (?, ?, ?, ?, '1980-01-01', ?, ?, 0)"),
                {i, id, QStringLiteral("姓名%1").arg(i), i % photoEvery == 0 ? photo : QString(), text, category}) &&
            store.ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX, QSRQ, YX) values (?, ?, ?, "
                                         "'1998-09-01', ?)"),
                          {i, id, category, QStringLiteral("某大学")}) &&
            store.ExecSql(QStringLiteral("insert into t_gzjl (RYID, IDCARD, RCLX, QSRQ, ZW) values (?, ?, ?, "
                                         "'2010-01-01', ?)"),
                          {i, id, category, QStringLiteral("工程师")}) &&
            store.ExecSql(QStringLiteral("insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, DO, TIME) "
                                         "values (?, ?, ?, 'admin', ?, '2026-03-05 14:30:07')"),
                          {i, id, category, QStringLiteral("录入")}) &&
            store.ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', ?)"), {i});
        if (!ok)
            return false;
    }
    return tx.commit();
}

QList<qint64> changeKeys(Store &store, const QString &tableName)
{
    QList<qint64> keys;
    if (const auto rows =
            store.query(QStringLiteral("select KeyV from chgrecord where TableName=? order by KeyV"), {tableName}))
        for (const QVariantList &row : rows->rows)
            keys << row.value(0).toLongLong();
    return keys;
}

// Processes whose command line names the folder: a compressor that outlived its program.
QStringList processesNaming(const QString &folder)
{
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toInt() <= 0)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(QFile::encodeName(folder)))
            found << pid;
    }
    return found;
}

} // namespace

class TestExportFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void killedAtRandomMoments();
    void diskFull_data();
    void diskFull();
    void startCheckWithoutRoom();

private:
    QTemporaryDir m_dir;
    QString m_appDir;
    QString m_pristine;
};

void TestExportFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_appDir = m_dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_appDir + QStringLiteral("/Log")));
    auto store = makeTestStore(m_appDir, DatabaseKey);
    QVERIFY(store);
    QVERIFY(fillStore(*store, m_appDir, 3000, 20, 40));
    store.reset();
    m_pristine = m_dir.filePath(QStringLiteral("pristine.dll"));
    QVERIFY(QFile::copy(m_appDir + QStringLiteral("/LocalRes.dll"), m_pristine));
}

// The program is killed at a random moment of each stage of a full export of 3000 persons.
// At the next start the export is either done (one proven package, the change records gone)
// or undone (no package, every change record kept), and no plain copy is left.
void TestExportFaults::killedAtRandomMoments()
{
    const QString runner = QCoreApplication::applicationDirPath() + QStringLiteral("/export_runner");
    const QString exportDir = m_dir.filePath(QStringLiteral("out/"));
    const QString database = m_appDir + QStringLiteral("/LocalRes.dll");
    // Stage and the longest wait after its start, in microseconds: within its usual length
    // here (a kill late in compression leaves the compressor too little time to be caught).
    const QList<QPair<QString, int>> stages = {{QStringLiteral("Writing"), 400000},
                                               {QStringLiteral("Compressing"), 150000},
                                               {QStringLiteral("Encrypting"), 300000},
                                               {QStringLiteral("Proving"), 100000},
                                               {QStringLiteral("Clearing"), 1000}};
    // Every other compression round starts its compressor late, through a script that then
    // becomes 7za: a compressor that outlived its program would still be there to be seen.
    const QString lateCompressor = m_dir.filePath(QStringLiteral("late7za.sh"));
    QFile script(lateCompressor);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 1\nexec 7za \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    int killed = 0;
    int done = 0;
    int undone = 0;
    // Five rounds per stage at least, and on until twenty kills have landed before the end.
    for (int round = 0; round < 60 && (round < 25 || killed < 20); ++round) {
        const auto &[stage, longest] = stages.at(round % stages.size());
        const int delay = int(random.bounded(longest));
        QDir(exportDir).removeRecursively();
        QVERIFY(QDir().mkpath(exportDir));
        QFile::remove(database);
        QVERIFY(QFile::copy(m_pristine, database));

        QStringList arguments{m_appDir, exportDir, stage, QString::number(delay)};
        if (stage == QLatin1String("Compressing") && round % 10 == 1)
            arguments << lateCompressor;
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(runner, arguments);
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        const bool died = child.exitStatus() == QProcess::CrashExit;
        QVERIFY2(died || child.exitCode() == 0, output.constData());
        killed += died ? 1 : 0;

        // The compressor went with the program: its death signal is on its way before the
        // program's own end is reported, so it is gone at once, not when its archive is done.
        QTRY_VERIFY2_WITH_TIMEOUT(processesNaming(exportDir).isEmpty(), output.constData(), 250);

        // The next start.
        std::unique_ptr<Store> store = Store::open(database, DatabaseKey);
        QVERIFY(store);
        ScriptedPrompt prompt;
        ActivityLog log(m_appDir);
        QStringList pane;
        connect(&log, &ActivityLog::lineLogged, this, [&](const QString &line) { pane << line.mid(20); });
        AppContext ctx;
        ctx.AppDir = m_appDir;
        ctx.ExportDir = exportDir;
        ctx.deployment.PackageKey = QString::fromLatin1(PackageKey);
        ctx.store = store.get();
        ctx.prompt = &prompt;
        ctx.activityLog = &log;
        exportrecovery::finishInterruptedExport(ctx);

        const QString context = QStringLiteral("round %1, %2 + %3 us, %4: %5\n%6")
                                    .arg(round)
                                    .arg(stage)
                                    .arg(delay)
                                    .arg(died ? QStringLiteral("killed") : QStringLiteral("finished"))
                                    .arg(pane.join(QLatin1Char('|')), QString::fromUtf8(output.right(600)));
        const QStringList left = entries(exportDir);
        QVERIFY2(changeKeys(*store, exportrecovery::pendingChangeMark()).isEmpty(), qPrintable(context));
        QVERIFY2(!exportrecovery::recordedPackage(*store), qPrintable(context));
        if (left.isEmpty()) {
            QVERIFY2(changeKeys(*store, QStringLiteral("RYXX")).size() == 3000, qPrintable(context));
            ++undone;
        } else {
            QVERIFY2(left.size() == 1 && left.first().endsWith(QStringLiteral(".he")), qPrintable(context));
            PackageProofOptions options;
            const PackageReport report = provePackage(exportDir + left.first(), PackageKey, options);
            QVERIFY2(report.ok(), qPrintable(context + report.problems.join(QLatin1Char('\n'))));
            QVERIFY2(!report.files.isEmpty() && report.files.at(0).fileName == QStringLiteral("XX6.csv") &&
                         report.files.at(0).rows == 3000,
                     qPrintable(context));
            QVERIFY2(changeKeys(*store, QStringLiteral("RYXX")).isEmpty(), qPrintable(context));
            ++done;
        }
    }
    qInfo("%d kills landed; %d exports done, %d undone", killed, done, undone);
    QVERIFY(killed >= 20);
    QVERIFY(done > 0);
    QVERIFY(undone > 0);
}

void TestExportFaults::diskFull_data()
{
    QTest::addColumn<int>("textBytes"); // per person in XX8
    QTest::addColumn<int>("photoEvery");
    QTest::addColumn<QString>("size"); // of the export file system

    QTest::newRow("CSV files") << 2000 << 1000 << "48k";
    QTest::newRow("photos") << 0 << 2 << "96k";
    // The work folder fits; the compressor's archive or the package beside it does not.
    QTest::newRow("archive") << 0 << 1 << "3m";
    QTest::newRow("package") << 0 << 1 << "4m";
}

// A full disk ends the export with the system's reason, and takes the partial folder away.
void TestExportFaults::diskFull()
{
    QFETCH(int, textBytes);
    QFETCH(int, photoEvery);
    QFETCH(QString, size);
    if (!g_ownMounts)
        QSKIP("no private mount namespace here, so no small file system to fill");

    QTemporaryDir dir;
    const QString appDir = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("/Log")));
    auto store = makeTestStore(appDir, DatabaseKey);
    QVERIFY(store);
    QVERIFY(fillStore(*store, appDir, 20, photoEvery, textBytes));
    const QString exportDir = dir.filePath(QStringLiteral("out/"));
    QVERIFY(QDir().mkpath(exportDir));
    const QByteArray options = "size=" + size.toLatin1() + ",mode=0700";
    QVERIFY(::mount("tmpfs", QFile::encodeName(exportDir).constData(), "tmpfs", 0, options.constData()) == 0);
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount(path.constData()); }
    } unmount{QFile::encodeName(exportDir)};

    ScriptedPrompt prompt;
    ActivityLog log(appDir);
    QStringList pane;
    connect(&log, &ActivityLog::lineLogged, this, [&](const QString &line) { pane << line.mid(20); });
    AppContext ctx;
    ctx.AppDir = appDir;
    ctx.ExportDir = exportDir;
    ctx.CompressorProgram = QStringLiteral("7za");
    ctx.deployment.DatabasePassword = DatabaseKey;
    ctx.deployment.PackageKey = QString::fromLatin1(PackageKey);
    ctx.store = store.get();
    ctx.prompt = &prompt;
    ctx.activityLog = &log;
    ExportJob job(ctx, [] { return Scope; });
    job.setSelectionStep([](const QString &, QList<qint64> *, QString *) { return true; });
    QSignalSpy finished(&job, &ExportJob::finished);
    job.run(ExportKind::All);
    QVERIFY(!finished.isEmpty() || finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);

    QCOMPARE(prompt.texts().size(), 1);
    const QString shown = prompt.texts().first();
    QVERIFY2(shown.contains(QStringLiteral("No space left on device")), qPrintable(shown));
    QVERIFY2(shown.contains(exportDir.chopped(1) + QStringLiteral("：磁盘空间不足")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Unknown error")), qPrintable(shown));
    QVERIFY(!pane.isEmpty());
    QVERIFY2(pane.last() == QStringLiteral("信息导出失败！") || pane.last() == QStringLiteral("导出失败!"),
             qPrintable(pane.join(QLatin1Char('\n'))));
    QVERIFY2(pane.join(QLatin1Char('\n')).contains(QStringLiteral("磁盘空间不足")), qPrintable(pane.join(QLatin1Char('\n'))));
    QCOMPARE(entries(exportDir), QStringList());
    QCOMPARE(changeKeys(*store, QStringLiteral("RYXX")).size(), 20);
    QVERIFY(!job.isBusy());
}

// The check at start copies the store first: without room for the copy it says so and is
// skipped, leaving the full disk as it was.
void TestExportFaults::startCheckWithoutRoom()
{
    if (!g_ownMounts)
        QSKIP("no private mount namespace here, so no small file system to fill");
    QTemporaryDir dir;
    const QString appDir = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("/Backup")));
    QVERIFY(QFile::copy(m_pristine, appDir + QStringLiteral("/LocalRes.dll")));
    const QByteArray backup = QFile::encodeName(appDir + QStringLiteral("/Backup"));
    QVERIFY(::mount("tmpfs", backup.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0);
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount(path.constData()); }
    } unmount{backup};

    const BackupResult check = checkStoreByCopy(appDir, DatabaseKey);
    QVERIFY(!check.ok);
    QVERIFY(!check.damaged);
    QVERIFY2(check.error.contains(QStringLiteral("本次跳过检查")), qPrintable(check.error));
    QCOMPARE(entries(appDir + QStringLiteral("/Backup")), QStringList());
}

int main(int argc, char *argv[])
{
    // A mount namespace of our own, taken before any thread starts so every later thread
    // shares it: the disk-full cases mount a tiny file system there and nowhere else.
    g_ownMounts = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QApplication app(argc, argv);
    TestExportFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportfaults.moc"
