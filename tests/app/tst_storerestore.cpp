/*
 * Restores a local store from a backup on real files in a temporary folder. Before each test, init
 * builds a store, takes a backup while it holds no person, then inserts one person. A count of 1
 * therefore means the live store is still in place, and 0 means the backup has taken over. The
 * tests call restoreStore and then compare its message, that count and what lies in the backup
 * folder.
 */
#include "app/StoreRestore.h"

#include "store/Backups.h"
#include "store/InstallationLock.h"
#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Key = QStringLiteral("Test_Key_1234");

// Gives -1 when the counts cannot be read, so a store that fails to open is not taken for an empty
// one, which gives 0.
qint64 persons(const QString &appDir)
{
    QMap<QString, qint64> counts;
    if (!countPersonsPerCategory(storeFilePath(appDir), Key, &counts))
        return -1;
    qint64 total = 0;
    for (qint64 n : counts)
        total += n;
    return total;
}

} // namespace

class TestStoreRestore : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        auto store = makeTestStore(m_dir->path(), Key);
        QVERIFY(store);
        QFile ini(m_dir->path() + QStringLiteral("/deployment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // restoreStore is passed no key, so the folder carries this ini with the same key the
        // store was made with.
        ini.write("[deployment]\nDatabasePassword=" + Key.toLatin1() +
                  "\nAdminInitialPassword=abc123def45\nAccountOffsetPair=3,7\nZipOffsetPair=5,2\n"
                  "PackageKey=0123456789abcdef_.wxyz\n");
        ini.close();
        const BackupResult empty = writeBackup(m_dir->path(), Key);
        QVERIFY(empty.ok);
        m_backup = empty.path;
        // RCLX 3 is the category under which this person is counted, hence the lookup of "3" in
        // the replaced store later.
        QVERIFY(
            store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (1, 'A1', '李四', 3)")));
    }
    void cleanup() { m_dir.reset(); }

    void refusedWhileAnotherCopyHasTheStoreOpen()
    {
        // The lock object has to stay alive across the restoreStore call, or nothing would be
        // holding the store.
        const auto running = InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared);
        QVERIFY(running);
        QString message;
        QVERIFY(!restoreStore(m_dir->path(), m_backup, true, &message));
        QVERIFY(message.contains(QStringLiteral("另一个程序正在使用本地数据库")));
        QCOMPARE(persons(m_dir->path()), 1);
        // Still just the backup from init: the refusal comes before the live store is copied.
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
    }

    void replacesTheStoreAndKeepsTheReplacedOne()
    {
        QString message;
        QVERIFY2(restoreStore(m_dir->path(), m_backup, true, &message), qPrintable(message));
        QVERIFY(message.contains(m_backup));
        QCOMPARE(persons(m_dir->path()), 0);
        // The store it replaced is the newest proven backup.
        const QList<BackupInfo> backups = listBackups(m_dir->path());
        // One backup from init plus one of the replaced store. The first was empty, so the person
        // found below identifies the second.
        QCOMPARE(backups.size(), 2);
        QMap<QString, qint64> counts;
        QVERIFY(countPersonsPerCategory(backups.first().path, Key, &counts));
        QCOMPARE(counts.value(QStringLiteral("3")), 1);
    }

    void aDamagedStoreIsKeptAsItIs()
    {
        const QString store = storeFilePath(m_dir->path());
        {
            // ReadWrite keeps the contents, where WriteOnly alone would truncate them. The inner
            // block closes the file, so the 16 changed bytes are on disk before it is read again.
            QFile file(store);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write(QByteArray(16, '\x5a'));
        }
        QFile damaged(store);
        QVERIFY(damaged.open(QIODevice::ReadOnly));
        const QByteArray before = damaged.readAll();
        damaged.close();

        QString message;
        QVERIFY2(restoreStore(m_dir->path(), m_backup, true, &message), qPrintable(message));
        QCOMPARE(persons(m_dir->path()), 0);
        // The damaged store is looked for by its own suffix and must match the bytes read before
        // the restore.
        const QStringList kept =
            QDir(backupFolder(m_dir->path())).entryList({QStringLiteral("*.replaced")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile keptFile(backupFolder(m_dir->path()) + QLatin1Char('/') + kept.first());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), before);
    }

    void aMissingFileChangesNothing()
    {
        QString message;
        QVERIFY(!restoreStore(m_dir->path(), m_dir->path() + QStringLiteral("/nothere.dll"), false, &message));
        QVERIFY(message.startsWith(QStringLiteral("恢复失败")));
        QCOMPARE(persons(m_dir->path()), 1);
        // Nothing was copied for a restore that could not happen.
        QVERIFY(!restoreStore(m_dir->path(), m_dir->path() + QStringLiteral("/nothere.dll"), true, &message));
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_backup;
};

QTEST_GUILESS_MAIN(TestStoreRestore)
#include "tst_storerestore.moc"
