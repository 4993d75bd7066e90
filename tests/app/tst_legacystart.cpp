/*
 * Converts an Access database written by the test support in two ways: inside the test through
 * MainWindow::FormCreate(), with the login steps replaced by lambdas, and in a separate process
 * through the program's --import-legacy option. init() gives each test its own installation folder
 * and settings, and the Access file is put at storePath(), the very path where the converted store
 * ends up. Tests in which no conversion may happen compare the file's digest before and after.
 * XXCJ_SOURCE_DIR and XXCJ_BINARY_DIR must be set in the environment.
 */
#include "app/LegacyConversion.h"
#include "app/LegacyOwnerDialog.h"
#include "app/MainWindow.h"

#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/InstallationLock.h"
#include "store/Store.h"
#include "store/legacy/AccessFile.h"
#include "tests/support/FileDigest.h"
#include "tests/support/LegacyDatabase.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestContext.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the text of today's log, for 5 March 2026 Log/Sys20260305.Txt, decoded from GBK. A log
// that cannot be opened gives an empty string, so a check for a text in it fails in the ordinary
// way.
QString dayLog(const QString &appDir)
{
    QFile file(appDir + u"/Log/Sys"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".Txt"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QStringDecoder("GBK").decode(file.readAll());
}

} // namespace

// The start and the command line convert an office's old Access database before anything
// else reads it, and refuse it as a whole when it cannot be converted.
class TestLegacyStart : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it; the assignment deletes the folder of the test
    // before, with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_appDir;
    // The test's own copy of the settings, used to write the fixture and to know its passwords.
    // Changes to it do not reach the deployment.ini in the folder.
    DeploymentSettings m_settings;
    ScriptedPrompt m_prompt;

    // Worked out on each call, because m_appDir is a new folder in every test.
    QString storePath() const { return storeFilePath(m_appDir); }

    // A failed check in here returns from this helper alone: the failure is recorded, but the
    // calling test goes on.
    void writeAccessStore(const QString &password)
    {
        QString error;
        QVERIFY2(writeLegacyDatabase(storePath(), password, legacyFixture(m_settings), &error), qPrintable(error));
    }

    // Returns as soon as the process is started; the caller waits for it. The process belongs to
    // the test object, so callers must not delete it.
    QProcess *startTool(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        process->start(qEnvironmentVariable("XXCJ_BINARY_DIR") + u"/app/xxcj"_s,
                       QStringList{u"--app-dir"_s, m_appDir} + arguments);
        return process;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_appDir = m_dir->path();
        const QString ini = qEnvironmentVariable("XXCJ_SOURCE_DIR") + u"/deploy/deployment.ini"_s;
        QVERIFY(QFile::copy(ini, m_appDir + u"/deployment.ini"_s));
        m_settings = *DeploymentSettings::load(ini);
        // Lowers the hashing cost in memory only. A tool started by startTool() reads the copied
        // file and hashes at full cost, which killedCommandConvertsAgain() relies on.
        m_settings.passwordCost = QuickPasswordCost;
        m_prompt.clear();
    }

    // Start with the fixture: converted before the login, the report in the pane and the log.
    void startConvertsBeforeLogin_data()
    {
        QTest::addColumn<bool>("otherPassword");
        QTest::newRow("the installation's password") << false;
        QTest::newRow("another password, confirmed by admin") << true;
    }
    void startConvertsBeforeLogin()
    {
        QFETCH(bool, otherPassword);
        // In the second row the file is locked with a password the settings do not contain, so the
        // start has to ask for an account of the old database.
        writeAccessStore(otherPassword ? u"Other_Key_001"_s : m_settings.DatabasePassword);
        AppContext ctx = makeTestContext(m_appDir, nullptr, &m_prompt);
        MainWindow formMain(ctx);
        int asked = 0;
        // Stands in for LegacyOwnerDialog and counts its calls: none when the settings' password
        // fits, exactly one otherwise.
        formMain.setLegacyLoginStep([&](const QString &) {
            ++asked;
            return std::optional<LegacyLogin>(LegacyLogin{u"admin"_s, m_settings.AdminInitialPassword});
        });
        // Recorded from within the login step, since checking after FormCreate() could not show
        // that the conversion came first. The three rows are those of the fixture, and the test
        // for a null store comes before the query.
        bool storeAtLogin = false;
        formMain.setLoginStep([&](AppContext &c) {
            storeAtLogin = c.store && c.store->SqlScalar(u"select count(*) from t_jbqk"_s) == u"3"_s;
            return true;
        });
        QCOMPARE(formMain.FormCreate(), MainWindow::StartResult::Ready);
        QCOMPARE(asked, otherPassword ? 1 : 0);
        QVERIFY(storeAtLogin);
        QVERIFY(m_prompt.texts().isEmpty());
        const QString pane = formMain.findChild<QPlainTextEdit *>(u"MemoTishi"_s)->toPlainText();
        const QString log = dayLog(m_appDir);
        for (const QString &text :
             {u"旧数据库已转换："_s, u"数据表 t_jbqk：读出 3 行，写入 3 行"_s, u"帐户：2 个密码已转换为本程序的形式"_s,
              u"原Access文件保留为："_s, u"转换报告已存为："_s}) {
            QVERIFY2(pane.contains(text), qPrintable(text));
            QVERIFY2(log.contains(text), qPrintable(text));
        }
    }

    // The confirming dialog hands over what was typed; Esc declines.
    void ownerDialogTakesTheAccount()
    {
        // The timer is queued before ask() blocks, so its lambda runs in the dialog's own event
        // loop. It has to end the dialog on both paths, or ask() would not return.
        auto answer = [](bool typed) {
            QTimer::singleShot(0, [typed] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->objectName(), u"FormLegacyOwner"_s);
                if (!typed) {
                    QTest::keyClick(dialog->findChild<QLineEdit *>(u"Edit_LoginCode"_s), Qt::Key_Escape);
                    return;
                }
                // The keys go straight to each box; Return in the password box is what accepts the
                // dialog. The blank in "pw 01" must survive.
                QTest::keyClicks(dialog->findChild<QLineEdit *>(u"Edit_LoginCode"_s), u"admin"_s);
                QTest::keyClick(dialog->findChild<QLineEdit *>(u"Edit_LoginCode"_s), Qt::Key_Return);
                QTest::keyClicks(dialog->findChild<QLineEdit *>(u"Edit_Passwd"_s), u"pw 01"_s);
                QTest::keyClick(dialog->findChild<QLineEdit *>(u"Edit_Passwd"_s), Qt::Key_Return);
            });
            return LegacyOwnerDialog::ask(u"数据库密码与本程序的设置（DatabasePassword）不符"_s);
        };
        const auto login = answer(true);
        QVERIFY(login);
        QCOMPARE(login->loginCode, u"admin"_s);
        QCOMPARE(login->password, u"pw 01"_s);
        QVERIFY(!answer(false));
    }

    // A file that is not this system's ends the start with the one message, untouched.
    void startRefusesAForeignFile()
    {
        // A well-formed Access file with a single unrelated table: it can be opened, so it is
        // refused for the tables it lacks.
        JetWriter jet;
        QVERIFY(jet.open(storePath()));
        QVERIFY(jet.addTable(u"Customers"_s, {{u"Name"_s, JetWriter::Type::Text, 40}}) >= 0);
        QVERIFY(jet.finish());
        // Taken after finish(), when the file is complete, so that any later difference comes from
        // the start.
        const QByteArray before = fileDigest(storePath());
        AppContext ctx = makeTestContext(m_appDir, nullptr, &m_prompt);
        MainWindow formMain(ctx);
        // This step would let anyone in, so the failed result cannot come from the login.
        formMain.setLoginStep([](AppContext &) { return true; });
        QCOMPARE(formMain.FormCreate(), MainWindow::StartResult::StoreFailed);
        // The box shows the general message; which tables are missing stands in the day's log
        // alone.
        QCOMPARE(m_prompt.texts(), QStringList{u"本地Access数据库连接失败!"_s});
        QVERIFY(dayLog(m_appDir).contains(u"旧数据库转换失败：不是本系统的数据库，缺少数据表：config、yhxx"_s));
        QCOMPARE(fileDigest(storePath()), before);
    }

    // Another copy of the program holding the installation keeps the command from converting.
    void commandRefusedWhileTheProgramRuns()
    {
        writeAccessStore(m_settings.DatabasePassword);
        const QByteArray before = fileDigest(storePath());
        // The handle lives until the test ends, so the lock is held for as long as the tool runs.
        const auto running = InstallationLock::acquire(m_appDir, InstallationLock::Kind::Shared);
        QVERIFY(running);
        QProcess *tool = startTool({u"--import-legacy"_s, storePath()});
        QVERIFY(tool->waitForFinished(60000));
        QCOMPARE(tool->exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool->readAllStandardError()).contains(u"另一个程序正在使用本地数据库"_s));
        QCOMPARE(fileDigest(storePath()), before);
    }

    // Killed while it writes the store, the command leaves the Access file as it was; the
    // next run converts it from there.
    void killedCommandConvertsAgain()
    {
        writeAccessStore(m_settings.DatabasePassword);
        const QByteArray before = fileDigest(storePath());
        QProcess *tool = startTool({u"--import-legacy"_s, storePath()});
        // The accounts' hashes at the real cost keep it busy for a while with the store half written.
        QDeadlineTimer deadline(30000);
        // Polls every 2 ms for the temporary store, the sign that writing has begun, and also
        // gives up when the process ends or 30 seconds are over.
        while (!QFileInfo::exists(legacyImportTemporary(m_appDir)) && !deadline.hasExpired() &&
               tool->state() != QProcess::NotRunning)
            QTest::qWait(2);
        // A tool that finished early would make the rest pass without any interruption having
        // taken place.
        QVERIFY2(tool->state() == QProcess::Running, "the conversion ended before it could be killed");
        // kill() leaves the process no chance to tidy up, so the next run may find the
        // half-written store. Waiting for its end comes before the digest, so nothing can still be
        // writing.
        tool->kill();
        QVERIFY(tool->waitForFinished(10000));
        QCOMPARE(fileDigest(storePath()), before);
        QVERIFY(accessFileFormat(storePath()).has_value());

        // The same command again, over whatever the killed run left. It hashes at full cost to the
        // end, hence the longer limit.
        QProcess *again = startTool({u"--import-legacy"_s, storePath()});
        QVERIFY(again->waitForFinished(120000));
        QCOMPARE(again->exitCode(), 0);
        QVERIFY(QString::fromUtf8(again->readAllStandardOutput()).contains(u"旧数据库已转换，原Access文件保留为："_s));
        QVERIFY(!QFileInfo::exists(legacyImportTemporary(m_appDir)));
        // The path that held the Access file now opens as a store with the installation's
        // password.
        QVERIFY(Store::open(storePath(), m_settings.DatabasePassword));
    }
};

// The widgets need a QApplication, which this main creates.
QTEST_MAIN(TestLegacyStart)
#include "tst_legacystart.moc"
