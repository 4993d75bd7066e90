#include "store/Backups.h"
#include "store/InstallationLock.h"
#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Key = QStringLiteral("Test_Key_1234");

void addPersons(Store &store, int category, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(store.ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, RCLX) values (?, ?, ?, ?)"),
                              {category * 1000 + i, QStringLiteral("ID%1-%2").arg(category).arg(i),
                               QStringLiteral("张三"), QString::number(category)}));
}

// Flips one byte in the middle of the file, as a bad disk sector would.
void damage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 middle = file.size() / 2;
    file.seek(middle);
    char byte = 0;
    QVERIFY(file.getChar(&byte));
    file.seek(middle);
    QVERIFY(file.putChar(char(byte ^ 0x5a)));
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = makeTestStore(m_dir->path(), Key);
        QVERIFY(m_store);
        addPersons(*m_store, 1, 3);
        addPersons(*m_store, 5, 2);
    }
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    void backupIsAProvenEncryptedCopy()
    {
        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(
            QFileInfo(result.path).fileName().contains(QRegularExpression(QStringLiteral("^LocalRes-\\d{14}\\.dll$"))));
        // Owner-only, like the store: it holds the same personal data.
        QCOMPARE(QFileInfo(result.path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        QCOMPARE(QDir(backupFolder(m_dir->path())).entryList(QDir::Files),
                 QStringList{QFileInfo(result.path).fileName()});

        // As encrypted as the store: the key opens it, nothing else does, and it holds the persons.
        QVERIFY(checkStoreFile(result.path, Key).isEmpty());
        QVERIFY(!checkStoreFile(result.path, QStringLiteral("Other_Key_123")).isEmpty());
        QFile raw(result.path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("SQLite format 3"));
        QMap<QString, qint64> counts;
        QVERIFY(countPersonsPerCategory(result.path, Key, &counts));
        QCOMPARE(counts, (QMap<QString, qint64>{{QStringLiteral("1"), 3}, {QStringLiteral("5"), 2}}));

        // The check at start copies the same way and leaves nothing behind.
        const BackupResult check = checkStoreByCopy(m_dir->path(), Key);
        QVERIFY2(check.ok && !check.damaged, qPrintable(check.error));
        QCOMPARE(QDir(backupFolder(m_dir->path())).entryList(QDir::Files).size(), 1);

        const QList<BackupInfo> listed = listBackups(m_dir->path());
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().path, result.path);
        QCOMPARE(listed.first().size, QFileInfo(result.path).size());
    }

    void newestTenAreKeptAndTheSparedOne()
    {
        QStringList made;
        for (int i = 0; i < KeptBackups + 2; ++i) {
            const BackupResult result = writeBackup(m_dir->path(), Key);
            QVERIFY2(result.ok, qPrintable(result.error));
            made.prepend(result.path);
        }
        QList<BackupInfo> listed = listBackups(m_dir->path());
        QCOMPARE(listed.size(), KeptBackups);
        for (int i = 0; i < KeptBackups; ++i)
            QCOMPARE(listed.at(i).path, made.at(i));

        // The copy about to be restored survives the backup written just before the restore.
        const QString oldest = listed.last().path;
        QVERIFY(writeBackup(m_dir->path(), Key, {}, oldest).ok);
        listed = listBackups(m_dir->path());
        QCOMPARE(listed.size(), KeptBackups + 1);
        QCOMPARE(listed.last().path, oldest);

        // Temporary and foreign files are not listed; a temporary copy a crashed program left
        // behind goes once it is old, one that may still be written stays.
        writeFileBeside(QStringLiteral("LocalRes-20260101000000.dll.4242.tmp"));
        writeFileBeside(QStringLiteral("LocalRes-check.4343.tmp"));
        writeFileBeside(QStringLiteral("notes.txt"));
        QFile stale(backupFolder(m_dir->path()) + QStringLiteral("/LocalRes-20260101000000.dll.4242.tmp"));
        QVERIFY(stale.open(QIODevice::ReadWrite));
        QVERIFY(stale.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        stale.close();
        QVERIFY(writeBackup(m_dir->path(), Key).ok);
        QCOMPARE(listBackups(m_dir->path()).size(), KeptBackups);
        QVERIFY(!stale.exists());
        QVERIFY(QFileInfo::exists(backupFolder(m_dir->path()) + QStringLiteral("/LocalRes-check.4343.tmp")));
        QVERIFY(QFileInfo::exists(backupFolder(m_dir->path()) + QStringLiteral("/notes.txt")));
    }

    void failedBackupLeavesStoreAndCopiesAlone()
    {
        QVERIFY(writeBackup(m_dir->path(), Key).ok);
        m_store.reset();
        const QString store = storeFilePath(m_dir->path());
        damage(store);
        QVERIFY(!checkStoreFile(store, Key).isEmpty());

        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(!result.ok);
        QVERIFY(result.damaged);
        QVERIFY(!result.error.isEmpty());
        const BackupResult check = checkStoreByCopy(m_dir->path(), Key);
        QVERIFY(!check.ok);
        QVERIFY(check.damaged);
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
        QCOMPARE(QDir(backupFolder(m_dir->path())).entryList(QDir::Files).size(), 1);

        // A wrong key proves nothing either, and says nothing about damage.
        const BackupResult wrongKey = writeBackup(m_dir->path(), QStringLiteral("Wrong_Key_123"));
        QVERIFY(!wrongKey.ok);
        QVERIFY(!wrongKey.damaged);
    }

    void restoreReplacesTheStoreWithAProvenCopy()
    {
        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(result.ok);
        addPersons(*m_store, 2, 4);
        m_store.reset();

        QString error;
        QVERIFY2(restoreBackupFile(m_dir->path(), Key, result.path, &error), qPrintable(error));
        QMap<QString, qint64> counts;
        QVERIFY(countPersonsPerCategory(storeFilePath(m_dir->path()), Key, &counts));
        QCOMPARE(counts.value(QStringLiteral("2")), 0);
        QCOMPARE(counts.value(QStringLiteral("1")), 3);
        QVERIFY(!QFileInfo::exists(storeFilePath(m_dir->path()) + QStringLiteral(".restore")));
    }

    void restoreRefusesADamagedCopy()
    {
        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(result.ok);
        addPersons(*m_store, 2, 1);
        m_store.reset();
        damage(result.path);
        QString error;
        QVERIFY(!restoreBackupFile(m_dir->path(), Key, result.path, &error));
        QVERIFY(!error.isEmpty());
        QMap<QString, qint64> counts;
        QVERIFY(countPersonsPerCategory(storeFilePath(m_dir->path()), Key, &counts));
        QCOMPARE(counts.value(QStringLiteral("2")), 1);
    }

    void sharedLockShutsOutTheExclusiveOne()
    {
        auto shared = InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared);
        QVERIFY(shared);
        QVERIFY(InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared));
        QString error;
        QVERIFY(!InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Exclusive, &error));
        QVERIFY(!error.isEmpty());
        shared.reset();
        QVERIFY(InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Exclusive));
    }

private:
    void writeFileBeside(const QString &name)
    {
        QFile file(backupFolder(m_dir->path()) + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
