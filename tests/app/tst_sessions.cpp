/*
 * Runs two whole sessions through runSessions to prove that a restore swaps the store and leads
 * back to the login. The test backs up an installation while it holds no persons, then adds one,
 * so the person count tells the copy from the live store. The callback that receives each new
 * window sets a scripted login step and a timer that does the session's work once the event loop
 * runs. The first session restores the backup, the second closes its window, and the last checks
 * read the files on disk.
 */
#include "app/MainWindow.h"
#include "app/Sessions.h"

#include "admin/BackupService.h"
#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString Key = QStringLiteral("Test_Key_1234");

// Gives a null string when the store will not open; that differs from "0", so an unreadable store
// cannot pass for an empty one.
QString persons(const QString &appDir)
{
    const auto store = Store::open(storeFilePath(appDir), Key, Store::Mode::ReadOnly);
    return store ? store->SqlScalar(QStringLiteral("select count(*) from t_jbqk")) : QString();
}

} // namespace

class TestSessions : public QObject {
    Q_OBJECT

private slots:
    // A restore chosen in the restore window ends the session, replaces the store while no window
    // holds it and starts again at the login; closing the second session ends the program.
    void restoreStartsAgainAtTheLogin()
    {
        QTemporaryDir dir;
        {
            auto store = makeTestStore(dir.path(), Key);
            QVERIFY(store);
            QVERIFY(store->ExecSql(QStringLiteral(
                "insert into yhxx (LoginCode, UserName, ClassType, _用户管理) values ('Clerk', '张三', '管理员', 1)")));
        }
        QFile ini(dir.path() + QStringLiteral("/deployment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[deployment]\nDatabasePassword=" + Key.toLatin1() +
                  "\nAdminInitialPassword=abc123def45\nAccountOffsetPair=3,7\nZipOffsetPair=5,2\n"
                  "PackageKey=0123456789abcdef_.wxyz\n");
        ini.close();
        // Must come before the insert below: the copy then holds 0 persons and the live store 1.
        const BackupResult empty = writeBackup(dir.path(), Key);
        QVERIFY(empty.ok);
        {
            auto store = Store::open(storeFilePath(dir.path()), Key);
            QVERIFY(store->ExecSql(
                QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (1, 'A1', '李四', 3)")));
        }

        ScriptedPrompt prompt;
        int logins = 0;
        const int exitCode = runSessions(dir.path(), prompt, [&](MainWindow &window) {
            window.setLoginStep([&logins](AppContext &ctx) {
                ++logins;
                ctx.Session = {QStringLiteral("Clerk"), QStringLiteral("张三"), QStringLiteral("管理员")};
                return true;
            });
            // Once the window is up: the first session restores the copy without persons, the second closes.
            QTimer::singleShot(0, &window, [&window, &logins, path = empty.path] {
                if (logins == 2) {
                    window.close();
                    return;
                }
                // Queued before systemBackupExecute because that call does not return while the
                // restore window is modal; the timer fires in that window's event loop and presses
                // its button.
                QTimer::singleShot(0, &window, [] {
                    QWidget *dialog = QApplication::activeModalWidget();
                    QVERIFY(dialog);
                    QMetaObject::invokeMethod(dialog, "btnRestoreClick");
                });
                window.systemBackupExecute(path);
            });
        });
        QCOMPARE(exitCode, 0);
        QCOMPARE(logins, 2);
        QCOMPARE(persons(dir.path()), QStringLiteral("0"));
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("数据已从备份恢复")), qPrintable(prompt.lastText()));
        // The store as it was before the restore is the newest copy.
        const QList<BackupInfo> backups = listBackups(dir.path());
        QVERIFY(backups.size() >= 2);
        bool keptTheReplaced = false;
        // The empty copy has no entry for category 3, so value() gives 0; the replaced store held
        // one person with RCLX 3 and gives 1.
        for (const BackupInfo &backup : backups) {
            QMap<QString, qint64> counts;
            if (countPersonsPerCategory(backup.path, Key, &counts) && counts.value(QStringLiteral("3")) == 1)
                keptTheReplaced = true;
        }
        QVERIFY(keptTheReplaced);
    }
};

QTEST_MAIN(TestSessions)
#include "tst_sessions.moc"
