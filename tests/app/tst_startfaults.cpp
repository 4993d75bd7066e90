/*
 * Starts the program on installations that are locked, damaged, emptied or littered by killed
 * work, and checks what the user is told, what is logged and what stays on disk. init builds a
 * sound installation for each test, and the test then spoils it. Most starts go through start(),
 * which stops at a scripted login; the restore at start needs a second window and uses
 * runSessions, and the commands run the real binary. Work that must be interrupted runs in a child
 * process, since the test cannot kill itself. Byte copies taken before a start show whether it
 * touched the store.
 */
#include "app/MainWindow.h"
#include "app/Sessions.h"

#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestStore.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

// Faults at start: a restore under way, a store that will not open, what a killed backup,
// restore or export left, and the commands that must work without a display.
namespace {

const QString Key = QStringLiteral("Test_Key_1234");
const QString Failure = QStringLiteral("本地Access数据库连接失败!");
// Number of rows init puts in the store; personsIn must find the same number after a killed
// restore or a finished one.
const int Persons = 1500;

// A missing file and an empty one both give an empty array, so a test that must tell them apart
// also asks whether the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check returns from this helper and not from the calling test, which runs on although
// QTest has already marked it as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A bad sector in the middle of the file.
void damageMiddle(const QString &path)
{
    // ReadWrite without Truncate keeps the rest of the file and its length. In a file of 409600
    // bytes the bytes 204900 to 204963 are overwritten, so the damage lies far from the header.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() / 2 + 100));
    QCOMPARE(file.write(QByteArray(64, '\x5a')), 64);
}

// Adds up the persons of the categories. A file that cannot be counted gives -1, which no real
// total can be, so it is never taken for a store with 0 persons.
qint64 personsIn(const QString &path)
{
    QMap<QString, qint64> counts;
    if (!countPersonsPerCategory(path, Key, &counts))
        return -1;
    qint64 total = 0;
    for (qint64 n : std::as_const(counts))
        total += n;
    return total;
}

// Must give the time in the form the start message uses, because the tests search that message for
// it.
QString timeText(const BackupInfo &backup)
{
    return backup.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What a kill can leave behind: temporary copies, the restore's copy, the export's work files.
QStringList leftovers(const QString &appDir)
{
    // Collects bare names, not paths, because the tests look for these names in the text of the
    // window's pane.
    QStringList found;
    for (const QString &name : QDir(backupFolder(appDir)).entryList({QStringLiteral("*.tmp*")}, QDir::Files))
        found << name;
    if (QFileInfo::exists(storeFilePath(appDir) + QStringLiteral(".restore")))
        found << QStringLiteral("LocalRes.dll.restore");
    // The pattern takes in a dated work folder such as 20261221101010 as well as the zip of the
    // same name, hence both Dirs and Files.
    const QDir exports(appDir + QStringLiteral("/数据导出文件夹"));
    found << exports.entryList({QStringLiteral("2*")}, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    return found;
}

} // namespace

// The tests share an installation folder, a scripted prompt and a context, which init and start()
// set back. A window works on m_ctx, so it has to be gone before the context is replaced.
class TestStartFaults : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_appDir;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
    // Counts the login steps run through start(); 0 proves that a start gave up before asking for
    // an account.
    int m_logins = 0;

    // One start of the program up to its login, which is the given account's.
    MainWindow::StartResult start(std::unique_ptr<MainWindow> *main, const QString &account = QStringLiteral("Clerk"),
                                  const std::function<void()> &atLogin = {})
    {
        // The old window goes first, since it still works on the context replaced in the next
        // line. The new context carries nothing over from the start before.
        main->reset();
        m_ctx = AppContext();
        m_ctx.AppDir = m_appDir;
        m_ctx.prompt = &m_prompt;
        *main = std::make_unique<MainWindow>(m_ctx);
        (*main)->setLoginStep([this, account, atLogin](AppContext &onStore) {
            // atLogin runs before the session is filled in, so it sees the folder exactly as the
            // start left it when the login was reached.
            ++m_logins;
            if (atLogin)
                atLogin();
            onStore.Session = {account, QStringLiteral("张三"), QStringLiteral("统战部")};
            return true;
        });
        return (*main)->FormCreate();
    }

    // Helper program expected beside the test binary. Its first argument picks the work: lock,
    // backup or restore.
    QString runner() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/store_runner"); }

    // A child doing store work over and over, killed at a random moment of a round once one
    // round has shown how long a round takes (much longer under the sanitizers).
    void killDuring(const QStringList &arguments, QRandomGenerator &random)
    {
        QProcess child;
        // The first output shows that the child is up. Timing starts there, so the time the
        // process takes to load does not lengthen the measured round.
        child.start(runner(), arguments);
        QVERIFY(child.waitForReadyRead(20000));
        QElapsedTimer round;
        round.start();
        while (!child.readAll().contains("done"))
            QVERIFY2(child.waitForReadyRead(60000), qPrintable(QString::number(child.exitCode()) + QString::fromLocal8Bit(child.readAllStandardError())));
        // Waits from 0 up to just under one round: a round of 80 ms gives 0 to 79 ms. The minimum
        // of 1 keeps the range from being empty when the round took less than a millisecond.
        QTest::qWait(int(random.bounded(qMax<qint64>(round.elapsed(), 1))));
        // A child that had already ended by itself would make the kill meaningless. SIGKILL cannot
        // be caught, so the child gets no chance to tidy up, and QProcess reports such an end as
        // CrashExit.
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    // The program's own binary, run the way a rescue shell or ssh would: no display at all.
    int runProgram(const QStringList &arguments, QByteArray *out, QByteArray *err)
    {
        QProcess program;
        // The child would otherwise inherit the display or the platform plugin chosen for the test
        // run, and would not show that the commands manage without them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/app/xxcj"),
                      QStringList{QStringLiteral("--app-dir"), m_appDir} + arguments);
        // On a timeout the result is -1 and both output arrays keep their old contents.
        if (!program.waitForFinished(120000))
            return -1;
        *out = program.readAllStandardOutput();
        *err = program.readAllStandardError();
        // A crash gives 128 or more, much as a shell reports a signal, so it cannot be mistaken
        // for the expected 0 or 1.
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : 128 + program.exitCode();
    }

private slots:
    void init()
    {
        m_prompt.clear();
        // Answers left in the queue by an earlier test would otherwise decide the next test's
        // offer to restore.
        m_prompt.choiceAnswers.clear();
        m_logins = 0;
        m_dir = std::make_unique<QTemporaryDir>();
        m_appDir = m_dir->filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(m_appDir + QStringLiteral("/Log")));
        QVERIFY(QDir().mkpath(m_appDir + QStringLiteral("/数据导出文件夹")));
        auto store = makeTestStore(m_appDir, Key);
        QVERIFY(store);
        // One transaction around the inserts; otherwise each of the 1500 rows would be committed
        // by itself and slow down every test.
        QVERIFY(store->begin());
        for (int i = 1; i <= Persons; ++i)
            QVERIFY(store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX, GZDW) values (?, ?, ?, 3, ?)"),
                                   {i, QStringLiteral("ID%1").arg(i), QStringLiteral("姓名%1").arg(i),
                                    QStringLiteral("单位").repeated(20)}));
        // The accounts differ in the _用户管理 right: Clerk may restore, Plain may not. The restore
        // test logs in as one or the other.
        QVERIFY(store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, UserName, ClassType, _用户管理) "
                                              "values ('Clerk', '张三', '统战部', 1), ('Plain', '李四', '统战部', 0)")));
        QVERIFY(store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"),
                               {m_appDir + QStringLiteral("/数据导出文件夹/")}));
        QVERIFY(store->commit());
        // The password has to be the key the store was made with, or a start would fail for a
        // reason the test did not set up.
        writeFile(m_appDir + QStringLiteral("/deployment.ini"),
                  "[deployment]\nDatabasePassword=" + Key.toLatin1() +
                      "\nAdminInitialPassword=abc123def45\nAccountOffsetPair=3,7\nZipOffsetPair=5,2\n"
                      "PackageKey=0123456789abcdef_.wxyz\n");
    }

    void cleanup() { m_dir.reset(); }

    // A second copy started while a restore holds the installation neither opens nor writes the
    // store, and says why; once the restore is over it starts as usual.
    void aCopyStartedDuringARestoreKeepsOffTheStore()
    {
        QProcess restoring;
        restoring.start(runner(), {QStringLiteral("lock"), m_appDir});
        // The child's first output is the sign that it holds the installation; starting the window
        // sooner would race with it.
        QVERIFY(restoring.waitForReadyRead(20000));
        const QByteArray before = fileBytes(storeFilePath(m_appDir));

        std::unique_ptr<MainWindow> main;
        QCOMPARE(start(&main), MainWindow::StartResult::StoreFailed);
        QCOMPARE(m_logins, 0);
        QCOMPARE(m_prompt.texts().size(), 1);
        QVERIFY2(m_prompt.lastText().startsWith(QStringLiteral("正在从备份恢复本地数据库")), qPrintable(m_prompt.lastText()));
        // The window is closed before the bytes are compared, so a write made while closing would
        // show up too.
        main.reset();
        QCOMPARE(fileBytes(storeFilePath(m_appDir)), before);
        // A journal file would betray a write begun on the store, and a backup folder would betray
        // a backup, since init makes none.
        QVERIFY(!QFileInfo::exists(storeFilePath(m_appDir) + QStringLiteral("-journal")));
        QVERIFY(!QDir(backupFolder(m_appDir)).exists());

        // The child is killed and so releases nothing by its own code; the next start must still
        // find the installation free.
        restoring.kill();
        QVERIFY(restoring.waitForFinished(20000));
        QCOMPARE(start(&main), MainWindow::StartResult::Ready);
        QCOMPARE(m_logins, 1);
    }

    // Backups and restores killed at random moments, and an export's work files: the next start
    // removes them all before the login, names them in the pane, and the store stays whole.
    void whatAKillLeavesIsGoneBeforeTheLogin()
    {
        // Gives the restore rounds a sound copy even if the backup rounds are killed before they
        // finish one.
        QVERIFY(writeBackup(m_appDir, Key).ok);
        const quint32 seed = QRandomGenerator::global()->generate();
        // Logged so that a failing run's sequence of random numbers can be repeated, though the
        // exact moment of a kill still depends on the machine.
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        int leftBehind = 0;
        int round = 0;
        // Ten rounds at least, and on until three kills have left something behind.
        for (; round < 40 && (round < 10 || leftBehind < 3); ++round) {
            // Even rounds kill a backup, odd rounds a restore of the first copy in the list.
            if (round % 2 == 0)
                killDuring({QStringLiteral("backup"), m_appDir, Key}, random);
            else
                killDuring({QStringLiteral("restore"), m_appDir, listBackups(m_appDir).first().path}, random);
            // Plays the part of an export that was cut off: a work folder with a file in it, and
            // an unfinished zip.
            QVERIFY(QDir().mkpath(m_appDir + QStringLiteral("/数据导出文件夹/20261221101010/DATA")));
            writeFile(m_appDir + QStringLiteral("/数据导出文件夹/20261221101010/DATA/t_jbqk.csv"), "ID1,姓名1\n");
            writeFile(m_appDir + QStringLiteral("/数据导出文件夹/20261221101010.zip"), "PK");
            const QStringList found = leftovers(m_appDir);
            // The export's folder and zip made above account for 2 names. A third, such as a
            // temporary copy in the backup folder, can only come from the kill, so 2 names add 0
            // and 3 add 1.
            leftBehind += found.size() > 2 ? 1 : 0;

            std::unique_ptr<MainWindow> main;
            // Filled beforehand so that the isEmpty check fails if the login step never runs.
            QStringList atLogin{QStringLiteral("not reached")};
            QCOMPARE(start(&main, QStringLiteral("Clerk"), [&] { atLogin = leftovers(m_appDir); }),
                     MainWindow::StartResult::Ready);
            QVERIFY2(atLogin.isEmpty(), qPrintable(atLogin.join(QLatin1Char(' '))));
            const QString pane = main->memoTishi()->toPlainText();
            // Each name found before the start must be reported, those of the export included.
            for (const QString &name : found)
                QVERIFY2(pane.contains(name), qPrintable(name + QLatin1Char('\n') + pane));
            main.reset();
            // An empty string means the check found no fault. The person count goes further: it
            // catches a store that is whole but lost rows.
            QCOMPARE(checkStoreFile(storeFilePath(m_appDir), Key), QString());
            QCOMPARE(personsIn(storeFilePath(m_appDir)), qint64(Persons));
            // Whatever the list offers must be usable, so a copy cut off by a kill must not appear
            // in it.
            for (const BackupInfo &kept : listBackups(m_appDir))
                QCOMPARE(checkStoreFile(kept.path, Key), QString());
        }
        // The kills did land in the middle of the work.
        qInfo("%d of %d kills left files behind", leftBehind, round);
        // One hit is enough to pass; the 3 in the loop condition just decides how long to go on
        // trying, up to 40 rounds.
        QVERIFY(leftBehind > 0);
    }

    void aStoreThatWillNotOpenOffersTheNewestProvenBackup_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("zero length") << QStringLiteral("empty");
        QTest::newRow("truncated") << QStringLiteral("truncated");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("no tables") << QStringLiteral("no tables");
    }

    void aStoreThatWillNotOpenOffersTheNewestProvenBackup()
    {
        QFETCH(QString, fault);
        // The sound copy is written first and the damaged one second, so the newest backup is the
        // wrong one to offer and the start has to check the copies, not merely take the latest.
        const BackupResult sound = writeBackup(m_appDir, Key);
        QVERIFY(sound.ok);
        const BackupResult damaged = writeBackup(m_appDir, Key);
        QVERIFY(damaged.ok);
        damageMiddle(damaged.path);
        const QString store = storeFilePath(m_appDir);
        if (fault == QLatin1String("empty")) {
            writeFile(store, {});
        } else if (fault == QLatin1String("truncated")) {
            QVERIFY(QFile::resize(store, QFileInfo(store).size() / 3));
        } else if (fault == QLatin1String("missing")) {
            QVERIFY(QFile::remove(store));
        } else {
            QVERIFY(QFile::remove(store));
            // This store opens with the right key but lacks the program's tables, so opening alone
            // is not enough for a start to succeed.
            auto bare = Store::create(store, Key);
            QVERIFY(bare && bare->ExecSql(QStringLiteral("create table notes (x INTEGER)")));
        }
        const QByteArray before = fileBytes(store);

        std::unique_ptr<MainWindow> main;
        QCOMPARE(start(&main), MainWindow::StartResult::StoreFailed);
        QCOMPARE(m_prompt.shown.size(), 1);
        const ScriptedPrompt::Shown box = m_prompt.shown.first();
        QCOMPARE(box.kind, QStringLiteral("choose"));
        QVERIFY2(box.text.startsWith(Failure + QLatin1Char('\n')), qPrintable(box.text));
        // The list has the newest copy first: index 0 is the damaged one, index 1 the sound one.
        QVERIFY2(box.text.contains(timeText(listBackups(m_appDir).at(1))), qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("--restore-backup")));
        QVERIFY(box.details.contains(sound.path));
        // 以后再说: nothing is restored, nothing changed, no login asked for.
        QCOMPARE(m_logins, 0);
        QVERIFY(main->pendingRestore().isEmpty());
        QCOMPARE(fileBytes(store), before);
        // Needed beside the byte comparison, which cannot tell a store that is still missing from
        // an empty file created in its place.
        QCOMPARE(QFileInfo::exists(store), fault != QLatin1String("missing"));
        // The log file carries the day in its name and its text is in GBK, so it is decoded before
        // Chinese words are searched for.
        const QByteArray log = fileBytes(m_appDir + QStringLiteral("/Log/Sys") +
                                         QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Txt"));
        const QString logged = QStringDecoder("GBK").decode(log);
        QVERIFY(logged.contains(QStringLiteral("本地Access数据库连接失败: ")));
    }

    // With a damaged copy as the sole backup there is nothing to offer: the prompt is a plain
    // message without a choice, and its text is the failure line with nothing added.
    void noProvenBackupLeavesThePlainMessage()
    {
        const BackupResult damaged = writeBackup(m_appDir, Key);
        QVERIFY(damaged.ok);
        damageMiddle(damaged.path);
        writeFile(storeFilePath(m_appDir), {});
        std::unique_ptr<MainWindow> main;
        QCOMPARE(start(&main), MainWindow::StartResult::StoreFailed);
        QCOMPARE(m_prompt.texts(), QStringList{Failure});
        QCOMPARE(m_prompt.shown.first().kind, QStringLiteral("message"));
    }

    // 恢复 asks for an account of the copy that may restore; then the copy replaces the store,
    // the damaged store is kept beside the backups, and the program starts on the copy.
    void restoreAtStartIsForAnAccountOfTheCopyThatMayRestore_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("restored");
        QTest::newRow("may restore") << QStringLiteral("Clerk") << true;
        QTest::newRow("may not") << QStringLiteral("Plain") << false;
    }

    void restoreAtStartIsForAnAccountOfTheCopyThatMayRestore()
    {
        QFETCH(QString, account);
        QFETCH(bool, restored);
        const BackupResult sound = writeBackup(m_appDir, Key);
        QVERIFY(sound.ok);
        const QString store = storeFilePath(m_appDir);
        QVERIFY(QFile::resize(store, QFileInfo(store).size() / 3));
        const QByteArray damaged = fileBytes(store);
        // Accepts the offer to restore. In the test of the four faults the queue stays empty,
        // which leads to the refusal.
        m_prompt.choiceAnswers.enqueue(true);

        int windows = 0;
        QStringList loggedOn;
        const int exitCode = runSessions(m_appDir, m_prompt, [&](MainWindow &main) {
            ++windows;
            main.setLoginStep([&, account](AppContext &ctx) {
                // The paths show which store each login ran on: first the backup, then, after a
                // restore, the live file.
                loggedOn << ctx.store->path();
                ctx.Session = {account, QStringLiteral("张三"), QStringLiteral("统战部")};
                // The start after the restore ends at its login.
                return ctx.store->path() == sound.path;
            });
        });
        // value() gives an empty string if no login took place, so the comparison fails cleanly
        // instead of reading past the end.
        QCOMPARE(loggedOn.value(0), sound.path);
        // Without the right, the run ends with exit code 1 after one window, and the truncated
        // store keeps its bytes.
        if (!restored) {
            QCOMPARE(exitCode, 1);
            QCOMPARE(windows, 1);
            QVERIFY2(m_prompt.lastText().contains(QStringLiteral("没有“用户管理”权限")), qPrintable(m_prompt.lastText()));
            QCOMPARE(fileBytes(store), damaged);
            return;
        }
        // The second login step returns false, yet the run counts as a success, because giving up
        // at a login is no fault.
        QCOMPARE(exitCode, 0);
        QCOMPARE(windows, 2);
        QCOMPARE(loggedOn.value(1), store);
        QVERIFY2(m_prompt.texts().contains(QStringLiteral("数据已从备份恢复：") + sound.path), qPrintable(m_prompt.lastText()));
        QCOMPARE(personsIn(store), qint64(Persons));
        const QStringList kept = QDir(backupFolder(m_appDir)).entryList({QStringLiteral("*.replaced")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The replaced file must be kept byte for byte, even though it could not be opened.
        QCOMPARE(fileBytes(backupFolder(m_appDir) + QLatin1Char('/') + kept.first()), damaged);
    }

    // The restore and the check of an installation, without a display: the check tells a
    // damaged page, and a store that will not open, with the reason and exit status 1.
    void commandsRunWithoutADisplay()
    {
        const BackupResult sound = writeBackup(m_appDir, Key);
        QVERIFY(sound.ok);
        QByteArray out;
        QByteArray err;
        QCOMPARE(runProgram({QStringLiteral("--check-start")}, &out, &err), 0);
        QVERIFY2(out.contains("Start-up check passed"), err.constData());

        // The file still has its full length here, unlike the emptied one further down, so the
        // check has to look inside it to find the damage.
        damageMiddle(storeFilePath(m_appDir));
        QCOMPARE(runProgram({QStringLiteral("--check-start")}, &out, &err), 1);
        QVERIFY2(err.contains("the database is damaged"), err.constData());

        // The restore has to work over a store that is itself damaged; the path of the copy is its
        // one argument and no login is scripted.
        QCOMPARE(runProgram({QStringLiteral("--restore-backup"), sound.path}, &out, &err), 0);
        QVERIFY2(QString::fromUtf8(out).contains(QStringLiteral("数据已从备份恢复")), err.constData());
        QCOMPARE(checkStoreFile(storeFilePath(m_appDir), Key), QString());

        // An empty file takes the other way to fail: the store does not open at all, and the error
        // text must point to the restore command.
        writeFile(storeFilePath(m_appDir), {});
        QCOMPARE(runProgram({QStringLiteral("--check-start")}, &out, &err), 1);
        const QString said = QString::fromUtf8(err);
        QVERIFY2(said.contains(QStringLiteral("本地Access数据库连接失败: ")), err.constData());
        QVERIFY2(said.contains(QStringLiteral("--restore-backup")), err.constData());
    }
};

QTEST_MAIN(TestStartFaults)
#include "tst_startfaults.moc"
