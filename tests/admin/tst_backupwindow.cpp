/*
 * Runs the backup service and the restore dialog on real store files in a temporary folder. Copies
 * are made with writeBackup or by the service and counted with listBackups, and damage is
 * simulated by changing bytes inside a file. The service reports through signals, so the tests
 * attach a spy first, start the work and then wait up to 20 seconds. Log lines reach a text pane
 * through a signal and are checked there. The dialog passes the chosen copy to a callback, which
 * here merely records the path.
 */
#include "admin/BackupRestoreDialog.h"
#include "admin/BackupService.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Store.h"
#include "tests/support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The key the fixture's store is made with.
const QString Key = QStringLiteral("Test_Key_1234");

} // namespace

class TestBackupWindow : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(openFixture());
        // Two persons of category 2: the restore list's summary text is compared with exactly
        // these numbers.
        QVERIFY(m_store->ExecSql(QStringLiteral(
            "insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (1, 'A1', '王五', 2), (2, 'A2', '赵六', 2)")));
        // Has to be in place before a service or dialog is built on the context, since the copies
        // are opened with this key.
        m_ctx.deployment.DatabasePassword = Key;
        // The pane is a member and outlives a single test, so text from the previous one must go,
        // or a contains() check could pass on old lines.
        m_pane.clear();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Log")));
        m_log = std::make_unique<ActivityLog>(m_dir->path());
        // The pane is the connection's context object. Each test gets a new log, and destroying
        // the old one ends its connection, so a line isn't appended twice.
        connect(m_log.get(), &ActivityLog::lineLogged, &m_pane,
                [this](const QString &line) { appendToPane(&m_pane, line); });
        m_ctx.activityLog = m_log.get();
    }
    void cleanup()
    {
        // The context lets go of the log before the log is destroyed, and both happen before the
        // fixture closes the folder the log was opened on.
        m_ctx.activityLog = nullptr;
        m_log.reset();
        closeFixture();
    }

    void dayStartsWithOneBackupNamedInThePane()
    {
        BackupService service(m_ctx);
        // The spy is attached before the check starts; a signal sent earlier would be lost to it.
        QSignalSpy done(&service, &BackupService::backupFinished);
        service.startupCheck();
        QVERIFY(done.wait(20000));
        const auto result = done.first().first().value<BackupResult>();
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(m_pane.toPlainText().contains(QStringLiteral("数据已备份：") + result.path));

        // A second login the same day copies nothing; an export does.
        QSignalSpy idle(&service, &BackupService::idle);
        // The second check must end in idle. The count staying at 1 shows that a copy from the
        // same day was recognised.
        service.startupCheck();
        QVERIFY(idle.wait(20000));
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
        // A direct call makes a copy regardless of the day's earlier one, which brings the count
        // to 2.
        service.backup();
        QVERIFY(done.wait(20000));
        QCOMPARE(listBackups(m_dir->path()).size(), 2);
        QVERIFY(m_prompt.shown.isEmpty());
    }

    // Of two copies the later one is damaged on purpose, so the search for a usable copy has to
    // test the files and go past the newest to the one before.
    void damagedStoreIsReportedWithTheNewestSoundCopy()
    {
        const BackupResult sound = writeBackup(m_dir->path(), Key);
        QVERIFY(sound.ok);
        const BackupResult later = writeBackup(m_dir->path(), Key);
        QVERIFY(later.ok);
        corruptMiddle(later.path);
        // The context's pointer is cleared before the store object goes, and the store is closed
        // before its file is altered.
        m_ctx.store = nullptr;
        m_store.reset();
        corruptMiddle(storeFilePath(m_dir->path()));

        BackupService service(m_ctx);
        QSignalSpy damaged(&service, &BackupService::damageFound);
        service.startupCheck();
        // On a timeout the pane's text is printed, which shows how far the check got.
        QVERIFY2(damaged.wait(20000), qPrintable(m_pane.toPlainText()));
        QVERIFY(!damaged.first().at(0).toString().isEmpty());
        QCOMPARE(damaged.first().at(1).toString(), sound.path);
        QVERIFY(m_pane.toPlainText().contains(QStringLiteral("本地数据库检查发现损坏")));
        // The count is still 2: a damaged store is not added to the copies.
        QCOMPARE(listBackups(m_dir->path()).size(), 2);
    }

    void restoreBacksUpTheStoreFirstAndHandsOverTheCopy()
    {
        const BackupResult older = writeBackup(m_dir->path(), Key);
        QVERIFY(older.ok);
        // Added after the copy was made, so the two can be told apart: the copy holds two persons,
        // the store three.
        QVERIFY(m_store->ExecSql(
            QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (3, 'A3', '钱七', 7)")));
        QString handedOver;
        BackupRestoreDialog dialog(
            m_ctx, [] { return true; }, [&](const QString &file) { handedOver = file; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget *list = dialog.backupList();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("数据备份与恢复"));
        QCOMPARE(list->rowCount(), 1);
        // The summary is polled because it may be filled in after the list appears. It describes
        // the copy and not the store, so the person of category 7 is missing from it.
        QTRY_COMPARE(list->item(0, 2)->text(), QStringLiteral("共 2 人（第2类 2 人）"));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d (KB|MB)$")).match(list->item(0, 1)->text()).hasMatch(),
                 qPrintable(list->item(0, 1)->text()));
        QVERIFY(list->hasFocus());

        // Cancelled: nothing happens.
        m_prompt.hintAnswers.append(false);
        QTest::keyClick(list, Qt::Key_Tab);
        auto *restore = dialog.findChild<QPushButton *>(QStringLiteral("BtnRestore"));
        QVERIFY(restore->hasFocus());
        QTest::keyClick(restore, Qt::Key_Space);
        QVERIFY(handedOver.isEmpty());
        // Asked with Cancel as the default: two stray presses of Enter never restore.
        QCOMPARE(m_prompt.shown.last().kind, QStringLiteral("confirm"));
        // After the refusal there is still one copy: the safety copy is made after the
        // confirmation, not before.
        QCOMPARE(listBackups(m_dir->path()).size(), 1);

        // No answer is queued this time and the restore goes ahead.
        QTest::keyClick(restore, Qt::Key_Space);
        QCOMPARE(handedOver, older.path);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<BackupInfo> backups = listBackups(m_dir->path());
        QCOMPARE(backups.size(), 2);
        QMap<QString, qint64> counts;
        // The first entry is the newest. Its one person of category 7 proves that it was taken
        // from the current store just before the hand-over.
        QVERIFY(countPersonsPerCategory(backups.first().path, Key, &counts));
        QCOMPARE(counts.value(QStringLiteral("7")), 1);
        QVERIFY(m_prompt.texts().first().contains(QFileInfo(older.path).fileName()));
    }

    // A damaged store can't go through the normal backup, yet its bytes may still be worth
    // something. It is kept unchanged under a name ending in .replaced, and the restore continues.
    void aDamagedStoreIsKeptAsItIsAndRestored()
    {
        const BackupResult copy = writeBackup(m_dir->path(), Key);
        QVERIFY(copy.ok);
        m_ctx.store = nullptr;
        m_store.reset();
        corruptMiddle(storeFilePath(m_dir->path()));
        QFile store(storeFilePath(m_dir->path()));
        QVERIFY(store.open(QIODevice::ReadOnly));
        // Read after the damage was done, as the reference for the byte-by-byte comparison at the
        // end.
        const QByteArray damaged = store.readAll();
        store.close();

        QString handedOver;
        BackupRestoreDialog dialog(
            m_ctx, [] { return true; }, [&](const QString &file) { handedOver = file; });
        dialog.btnRestoreClick();
        QCOMPARE(handedOver, copy.path);
        const QStringList kept =
            QDir(backupFolder(m_dir->path())).entryList({QStringLiteral("*.replaced")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile keptFile(backupFolder(m_dir->path()) + QLatin1Char('/') + kept.first());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), damaged);
        QVERIFY(m_pane.toPlainText().contains(QStringLiteral("恢复前的数据已保留为：")));
    }

    void aDamagedCopyIsRefusedBeforeAnythingChanges()
    {
        const BackupResult copy = writeBackup(m_dir->path(), Key);
        QVERIFY(copy.ok);
        corruptMiddle(copy.path);
        QString handedOver;
        BackupRestoreDialog dialog(
            m_ctx, [] { return true; }, [&](const QString &file) { handedOver = file; });
        dialog.btnRestoreClick();
        QVERIFY(handedOver.isEmpty());
        QVERIFY(m_prompt.lastText().contains(QStringLiteral("无法使用")));
        // One file, the bad copy itself: the check on the chosen copy comes before the safety copy
        // of the store is written.
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
    }

private:
    // Flips 16 bytes in the middle of the file and leaves its length as it was. XOR with a value
    // other than zero changes every byte, so the damage is certain whatever was there. The file is
    // closed when the QFile goes out of scope.
    void corruptMiddle(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        const QByteArray bytes = file.read(16);
        QByteArray flipped = bytes;
        for (char &c : flipped)
            c = char(c ^ 0x5a);
        // Reading moved the position on by 16 bytes. In a file of 8192 bytes it stands at 4112 and
        // has to return to 4096 to overwrite the same bytes.
        file.seek(file.size() / 2);
        file.write(flipped);
    }

    QPlainTextEdit m_pane;
    std::unique_ptr<ActivityLog> m_log;
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
