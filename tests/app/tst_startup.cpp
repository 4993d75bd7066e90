/*
 * Checks what MainWindow::FormCreate does with a delivered installation: when it refuses to start,
 * which folders and settings it creates or corrects, and how it runs the login. The fixture
 * supplies the folder, context and prompt; install() adds the store and its deployment.ini, and
 * makeMain() gives a window with a scripted login. Tests that need settings write them through a
 * store handle that is closed before the window starts. The export folder and the compressor in
 * the context are read after show(), while the config table shows what was stored for good.
 */
#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/StartUp.h"

#include "shell/AppContext.h"
#include "store/ExportSettings.h"
#include "store/InstallationPaths.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// Goes into the store and into deployment.ini alike; a start works only while the two agree.
const QString Key = QStringLiteral("Test_Key_1234");
const QString Failure = QStringLiteral("本地Access数据库连接失败!");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The password is a parameter so that a test can write an ini that is well formed except for that
// one value.
QByteArray iniText(const QString &databasePassword)
{
    return "[deployment]\nDatabasePassword=" + databasePassword.toLatin1() +
           "\nAdminInitialPassword=abc123def45\nAccountOffsetPair=3,7\nZipOffsetPair=5,2\n"
           "PackageKey=0123456789abcdef_.wxyz\n";
}

// A missing file gives an empty digest, so comparing before and after also works where there is no
// database.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// QObject has to stay the first base, as moc requires. The fixture brings m_dir, m_ctx and
// m_prompt, which init opens anew and cleanup closes for each test.
class TestStartUp : public QObject, protected StoreFixture {
    Q_OBJECT

private:
    int m_logins = 0;

    QString appPath(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }

    // A delivered installation folder: the keyed database and a matching deployment.ini.
    std::unique_ptr<Store> install()
    {
        // The caller owns the open store. Ignoring the result closes it at once; a test that adds
        // rows keeps it in a block of its own, so that it is closed before the window opens the
        // file.
        auto store = makeTestStore(m_dir->path(), Key);
        writeFile(appPath(QStringLiteral("deployment.ini")), iniText(Key));
        return store;
    }

    std::unique_ptr<MainWindow> makeMain(bool loginSucceeds = true)
    {
        auto w = std::make_unique<MainWindow>(m_ctx);
        // The session is filled in only when the login is to succeed; a refused login leaves it
        // empty. The counter shows whether, and how often, the step was reached.
        w->setLoginStep([this, loginSucceeds](AppContext &ctx) {
            ++m_logins;
            if (loginSucceeds)
                ctx.Session = {QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("管理员")};
            return loginSucceeds;
        });
        return w;
    }

    QString configValue(Store &store, const QString &name)
    {
        return store.SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName=?"), {name});
    }

private slots:
    void init()
    {
        // No store is made here, because several tests need the folder without one or with a
        // spoiled one.
        QVERIFY(openFixture(StoreKind::None));
        m_logins = 0;
    }

    void cleanup() { closeFixture(); }

    void storeFailureEndsStartUpWithoutCreatingAFile_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no deployment.ini") << QStringLiteral("noIni");
        QTest::newRow("malformed deployment.ini") << QStringLiteral("badIni");
        QTest::newRow("no database") << QStringLiteral("noDb");
        QTest::newRow("wrong key") << QStringLiteral("wrongKey");
        QTest::newRow("not a database") << QStringLiteral("notDb");
    }

    void storeFailureEndsStartUpWithoutCreatingAFile()
    {
        QFETCH(QString, situation);
        const QString db = appPath(QStringLiteral("LocalRes.dll"));
        const QString ini = appPath(QStringLiteral("deployment.ini"));
        // "wrongKey" keys the store differently from the ini. "noIni" and "badIni" get a good
        // store, so that the ini alone is at fault.
        if (situation != QLatin1String("noDb") && situation != QLatin1String("notDb"))
            makeTestStore(m_dir->path(),
                          situation == QLatin1String("wrongKey") ? QStringLiteral("Other_Key_999") : Key);
        if (situation == QLatin1String("notDb"))
            writeFile(db, QByteArray("this is no database at all\n").repeated(64));
        // "short" is the one value changed, so the refusal comes from that password and not from
        // the shape of the file.
        if (situation == QLatin1String("badIni"))
            writeFile(ini, iniText(QStringLiteral("short")));
        else if (situation != QLatin1String("noIni"))
            writeFile(ini, iniText(Key));
        const QByteArray before = digest(db);

        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::StoreFailed);

        // The user sees the same single message in all five situations; the log is where more may
        // be said, so it must not be empty.
        QCOMPARE(m_prompt.texts(), QStringList{Failure});
        QCOMPARE(m_logins, 0);
        QCOMPARE(m_ctx.store, nullptr);
        // A failed start must not leave a new, empty database behind, which the next start would
        // meet as an existing one.
        QCOMPARE(QFileInfo::exists(db), situation != QLatin1String("noDb"));
        QCOMPARE(digest(db), before);
        // The export folder belongs to a successful start and must not appear after a failed one.
        QVERIFY(!QFileInfo::exists(ExportSettings::defaultFolder(m_ctx.AppDir)));
        QVERIFY(!QDir(appPath(QStringLiteral("Log"))).entryList(QDir::Files).isEmpty());
        // Once the two known names are taken out, no file may remain: a journal or temporary file
        // beside the database would show here.
        QStringList entries = QDir(m_dir->path()).entryList(QDir::Files);
        entries.removeAll(QStringLiteral("deployment.ini"));
        entries.removeAll(QStringLiteral("LocalRes.dll"));
        QCOMPARE(entries, QStringList());
    }

    void firstStartWithEmptyConfigAndNoExportFolder()
    {
        // The returned store is dropped at once, so nothing but the window has the file open.
        install();
        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::Ready);
        const QString folder = m_dir->path() + QStringLiteral("/数据导出文件夹/");
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo(appPath(QStringLiteral("Log"))).isDir());
        // With no row in config, the start creates the default folder and stores its path, ending
        // in a separator.
        QCOMPARE(configValue(*m_ctx.store, QStringLiteral("导出目录")), folder);
        QCOMPARE(m_ctx.deployment.AdminInitialPassword, QStringLiteral("abc123def45"));

        w->show();
        QCOMPARE(m_ctx.ExportDir, folder);
        QCOMPARE(m_ctx.CompressorProgram, QStringLiteral("7za"));
        // The compressor has a default as well, but it is used without being stored, unlike the
        // export folder.
        QCOMPARE(m_ctx.store->SqlScalar(QStringLiteral("select count(*) from config where ConfigName='压缩程序'")),
                 QStringLiteral("0"));
        QVERIFY(m_prompt.texts().isEmpty());
    }

    void defaultFolderDeletedWhileSettingPointsElsewhere()
    {
        // This folder exists and is a valid setting; still, the start creates the missing default
        // folder and points the setting back to it.
        QTemporaryDir elsewhere;
        {
            auto store = install();
            QVERIFY(
                store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"),
                               {elsewhere.path()}));
        }
        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::Ready);
        const QString folder = ExportSettings::defaultFolder(m_ctx.AppDir);
        QVERIFY(QFileInfo(folder).isDir());
        // Exactly one row must remain: the setting is changed in place, not added a second time.
        QCOMPARE(m_ctx.store->SqlScalar(QStringLiteral("select count(*) from config where ConfigName='导出目录'")),
                 QStringLiteral("1"));
        QCOMPARE(configValue(*m_ctx.store, QStringLiteral("导出目录")), folder);
    }

    void readOnlyStoreEndsStartUp()
    {
        const QString db = appPath(QStringLiteral("LocalRes.dll"));
        {
            auto store = install();
            // An empty answer means the store can be written. The same installation opened
            // read-only must give a text that names the database file.
            QVERIFY(storeWriteProblem(*store, m_dir->path()).isEmpty());
        }
        {
            auto readOnly = Store::open(db, Key, Store::Mode::ReadOnly);
            QVERIFY(readOnly);
            QVERIFY(storeWriteProblem(*readOnly, m_dir->path()).contains(db));
        }
        // The superuser writes through any file mode; the whole start is checked as an ordinary user.
        if (geteuid() == 0)
            return;
        // The file can still be read with the right key, so the start has to test for writing and
        // not just for opening.
        QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner));
        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::StoreFailed);
        QCOMPARE(m_prompt.texts(), QStringList{Failure});
        QCOMPARE(m_logins, 0);
        const QStringList logs = QDir(appPath(QStringLiteral("Log"))).entryList(QDir::Files);
        // One log file is expected, which makes first() below the right one to search. Its text is
        // GBK, so it is decoded before the search for 只读.
        QCOMPARE(logs.size(), 1);
        QFile log(appPath(QStringLiteral("Log/")) + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringDecoder gbk("GBK");
        const QString text = gbk.decode(log.readAll());
        QVERIFY(text.contains(QStringLiteral("只读")));
    }

    void copiedInstallationTakesItsOwnExportFolder_data()
    {
        QTest::addColumn<bool>("otherIsInstallation");
        QTest::addColumn<bool>("otherExists");
        QTest::addColumn<bool>("becomesOwn");
        // The third column follows from the first two: the setting moves to this installation if
        // the other folder belongs to an installation or no longer exists, and stays if it is just
        // a folder someone chose.
        QTest::newRow("another installation's default") << true << true << true;
        QTest::newRow("the folder it was copied from is gone") << false << false << true;
        QTest::newRow("a chosen folder of that name") << false << true << false;
    }

    void copiedInstallationTakesItsOwnExportFolder()
    {
        QFETCH(bool, otherIsInstallation);
        QFETCH(bool, otherExists);
        QFETCH(bool, becomesOwn);
        QTemporaryDir other;
        // "gone" is never created, so the stored path leads nowhere, as when the original
        // installation has been removed.
        const QString otherRoot = otherExists ? other.path() : other.path() + QStringLiteral("/gone");
        const QString otherDefault = otherRoot + QStringLiteral("/数据导出文件夹/");
        if (otherExists)
            QVERIFY(QDir().mkpath(otherDefault));
        // A file of this name beside the folder is what marks an installation. It need not be a
        // database; one byte will do.
        if (otherIsInstallation)
            writeFile(otherRoot + QStringLiteral("/LocalRes.dll"), "x");
        // The default folder has to be there already. Otherwise the start would create it and
        // reset the setting, as in defaultFolderDeletedWhileSettingPointsElsewhere, and the three
        // rows would all end alike.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("数据导出文件夹")));
        {
            auto store = install();
            QVERIFY(store->ExecSql(
                QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"), {otherDefault}));
        }
        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::Ready);
        w->show();
        const QString own = ExportSettings::defaultFolder(m_dir->path());
        if (becomesOwn) {
            QCOMPARE(m_ctx.ExportDir, own);
            // The change must reach the config table too, not just the running context.
            QCOMPARE(configValue(*m_ctx.store, QStringLiteral("导出目录")), own);
        } else {
            QCOMPARE(m_ctx.ExportDir, otherDefault);
            QCOMPARE(configValue(*m_ctx.store, QStringLiteral("导出目录")), otherDefault);
        }
    }

    void settingsLoadedWithTheirFallbacks_data()
    {
        QTest::addColumn<QString>("stored"); // "" for no row; "@other" for an existing folder without "/"
        QTest::addColumn<QString>("compressor");
        QTest::addColumn<QString>("exportDir"); // "@app/" or "@other/"
        QTest::addColumn<QString>("program");
        // A null compressor means that no row is stored for it, so the program falls back to 7za.
        // The missing export folder does not carry the default folder's name, and its setting
        // stays as it was.
        QTest::newRow("missing folder") << QStringLiteral("/nonexistent/xxcj/out") << QString()
                                        << QStringLiteral("@app/") << QStringLiteral("7za");
        QTest::newRow("empty value") << QStringLiteral("") << QStringLiteral("/usr/bin/7za") << QStringLiteral("@app/")
                                     << QStringLiteral("/usr/bin/7za");
        QTest::newRow("existing folder gets its separator")
            << QStringLiteral("@other") << QStringLiteral("7z") << QStringLiteral("@other/") << QStringLiteral("7z");
    }

    void settingsLoadedWithTheirFallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, compressor);
        QFETCH(QString, exportDir);
        QFETCH(QString, program);
        QTemporaryDir other;
        // The folders get their names at run time, so the rows use marks that are filled in here.
        // "@other" becomes the temporary path, and "@app/" the installation folder itself with a
        // separator, not the export folder inside it.
        stored.replace(QStringLiteral("@other"), other.path());
        exportDir.replace(QStringLiteral("@other"), other.path()).replace(QStringLiteral("@app"), m_dir->path());
        // Keeps the start from creating the default folder and overwriting the stored value under
        // test.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("数据导出文件夹")));
        {
            auto store = install();
            QVERIFY(store->ExecSql(
                QStringLiteral("insert into config (ConfigName, ConfigValue) values ('导出目录', ?)"), {stored}));
            // isNull and not isEmpty: a null string stands for a setting that was never stored.
            if (!compressor.isNull())
                QVERIFY(store->ExecSql(
                    QStringLiteral("insert into config (ConfigName, ConfigValue) values ('压缩程序', ?)"),
                    {compressor}));
        }
        auto w = makeMain();
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::Ready);
        w->show();

        QCOMPARE(m_ctx.ExportDir, exportDir);
        QCOMPARE(m_ctx.CompressorProgram, program);
        // Neither fallback is written back.
        QCOMPARE(configValue(*m_ctx.store, QStringLiteral("导出目录")), stored);
        QCOMPARE(m_ctx.store->SqlScalar(QStringLiteral("select count(*) from config where ConfigName='压缩程序'")),
                 compressor.isNull() ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void startUpRunsTheLoginDialogModally_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::newRow("initial password") << true;
        QTest::newRow("escape") << false;
    }

    void startUpRunsTheLoginDialogModally()
    {
        QFETCH(bool, logIn);
        install();
        // No login step is set on this window, so FormCreate opens the real login dialog.
        MainWindow w(m_ctx);
        // FormCreate does not return while the dialog is open, so the keys are sent from a timer
        // that fires in the dialog's own event loop.
        QTimer::singleShot(0, this, [logIn] {
            auto *login = qobject_cast<LoginDialog *>(QApplication::activeModalWidget());
            QVERIFY(login);
            auto *code = login->findChild<QLineEdit *>(QStringLiteral("Edit_LoginCode"));
            auto *passwd = login->findChild<QLineEdit *>(QStringLiteral("Edit_Passwd"));
            if (!logIn) {
                QTest::keyClick(code, Qt::Key_Escape);
                return;
            }
            // Typed in capitals although the session must end up with "admin", so the case of the
            // login code does not matter.
            QTest::keyClicks(code, QStringLiteral("ADMIN"));
            QTest::keyClick(code, Qt::Key_Return);
            // The password is the AdminInitialPassword of the deployment.ini that install() wrote.
            QTest::keyClicks(passwd, QStringLiteral("abc123def45"));
            QTest::keyClick(passwd, Qt::Key_Return);
        });
        // Never hang on a dialog the steps above could not reach.
        QTimer guard;
        // Must be started before FormCreate, which blocks. After 20 seconds it rejects the open
        // dialogs, so the login counts as cancelled and the row that expects Ready fails instead
        // of waiting for ever.
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top))
                    dialog->reject();
        });
        guard.start(20000);

        QCOMPARE(w.FormCreate(), logIn ? MainWindow::StartResult::Ready : MainWindow::StartResult::LoginCancelled);
        QCOMPARE(m_ctx.Session.LoginCode, logIn ? QStringLiteral("admin") : QString());
        // Holds for both rows, so the administrator's account is there even when nobody has logged
        // in.
        QCOMPARE(m_ctx.store->SqlScalar(QStringLiteral("select UserName from yhxx where LoginCode='admin'")),
                 QStringLiteral("管理员"));
        QVERIFY(m_prompt.texts().isEmpty());
    }

    // Giving up at the login is a result of its own, apart from StoreFailed: the step runs once,
    // is not repeated, and no message appears.
    void cancelledLoginEndsStartUp()
    {
        install();
        auto w = makeMain(false);
        QCOMPARE(w->FormCreate(), MainWindow::StartResult::LoginCancelled);
        QCOMPARE(m_logins, 1);
        QVERIFY(m_prompt.texts().isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
