/*
 * Runs the backup, check, restore and lock functions on a real encrypted store in a temporary
 * folder. Before each test the fixture builds a new store with three persons of category 1 and two
 * of category 5, so the counts read from a file tell which state it holds. Faults are made on
 * disk, by a flipped byte or a missing table, or by passing a wrong key. The tests then look at
 * the returned result and at the files left in the folder. Where the store file itself is damaged
 * or replaced, m_store is closed first.
 */
#include "store/Backups.h"
#include "store/InstallationLock.h"
#include "store/Store.h"
#include "tests/support/TestStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Key = QStringLiteral("Test_Key_1234");

// RYID is category * 1000 + i, so category 1 with three persons gives 1000 to 1002 and category 5
// with two gives 5000 and 5001. A second call for the same category would repeat the ids. A
// failing QVERIFY leaves only this helper: the test is marked failed, but its next lines still
// run.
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
    // An empty file has no byte to read in the middle, so getChar below would fail the test
    // instead of leaving the file silently unchanged.
    const qint64 middle = file.size() / 2;
    file.seek(middle);
    char byte = 0;
    QVERIFY(file.getChar(&byte));
    // Reading moved the position on by one. Without this second seek the changed byte would land
    // on its neighbour.
    file.seek(middle);
    // XOR with a value other than zero gives a different byte whatever was there: 0x00 becomes
    // 0x5a, and 0x5a becomes 0x00.
    QVERIFY(file.putChar(char(byte ^ 0x5a)));
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The check on m_store has to
    // come before addPersons, which dereferences it.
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
        // The store goes before the folder, so its file is closed by the time the temporary folder
        // is deleted.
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
        // Comparing the whole listing also shows that no temporary or journal file was left beside
        // the copy.
        QCOMPARE(QDir(backupFolder(m_dir->path())).entryList(QDir::Files),
                 QStringList{QFileInfo(result.path).fileName()});

        // As encrypted as the store: the key opens it, nothing else does, and it holds the persons.
        QVERIFY(checkStoreFile(result.path, Key).isEmpty());
        // A check that passed with any key would make the line above worthless, so a second key
        // has to be refused.
        QVERIFY(!checkStoreFile(result.path, QStringLiteral("Other_Key_123")).isEmpty());
        QFile raw(result.path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // A plain SQLite file begins with this text, so finding it in the raw bytes would mean the
        // copy was written unencrypted.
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

    // Writes two copies more than are kept. made is filled from the front, so it runs from newest
    // to oldest as the listing does, and its last two entries are the ones that must be gone. The
    // loop does not wait between writes, so copies made in quick succession still need their own
    // names and the right order.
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
        // Without the fourth argument the oldest copy would now drop out. Sparing it leaves the
        // newest KeptBackups copies plus this one, hence the size of KeptBackups + 1 with the
        // spared path last.
        QVERIFY(writeBackup(m_dir->path(), Key, {}, oldest).ok);
        listed = listBackups(m_dir->path());
        QCOMPARE(listed.size(), KeptBackups + 1);
        QCOMPARE(listed.last().path, oldest);

        // Temporary and foreign files are not listed; a temporary copy whose program has ended
        // goes, however young, and one a running program may still be writing stays.
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        // The id has to be read while the process is known to have started, because QProcess gives
        // 0 once it has finished. Waiting for the end afterwards makes sure no running program
        // stands behind that id.
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QString orphan = QStringLiteral("LocalRes-20260101000000.dll.%1.tmp").arg(endedPid);
        // Uses this test's own process id, which surely belongs to a running program while the
        // backup below is written.
        const QString running = QStringLiteral("LocalRes-check.%1.tmp").arg(QCoreApplication::applicationPid());
        writeFileBeside(orphan);
        writeFileBeside(orphan + QStringLiteral("-journal"));
        writeFileBeside(running);
        writeFileBeside(QStringLiteral("notes.txt"));
        // Nothing is spared this time, so the count falls from KeptBackups + 1 back to KeptBackups
        // even though one more copy is written.
        QVERIFY(writeBackup(m_dir->path(), Key).ok);
        QCOMPARE(listBackups(m_dir->path()).size(), KeptBackups);
        QVERIFY(!QFileInfo::exists(backupFolder(m_dir->path()) + QLatin1Char('/') + orphan));
        QVERIFY(!QFileInfo::exists(backupFolder(m_dir->path()) + QLatin1Char('/') + orphan + QStringLiteral("-journal")));
        QVERIFY(QFileInfo::exists(backupFolder(m_dir->path()) + QLatin1Char('/') + running));
        QVERIFY(QFileInfo::exists(backupFolder(m_dir->path()) + QStringLiteral("/notes.txt")));
    }

    void failedBackupLeavesStoreAndCopiesAlone()
    {
        QVERIFY(writeBackup(m_dir->path(), Key).ok);
        // Closed before the file is changed, so no open connection can write over the flipped byte
        // or answer from pages it has cached.
        m_store.reset();
        const QString store = storeFilePath(m_dir->path());
        damage(store);
        // Makes sure the flipped byte really broke the store. Otherwise the refusals expected
        // below would prove nothing.
        QVERIFY(!checkStoreFile(store, Key).isEmpty());

        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(!result.ok);
        QVERIFY(result.damaged);
        QVERIFY(!result.error.isEmpty());
        const BackupResult check = checkStoreByCopy(m_dir->path(), Key);
        QVERIFY(!check.ok);
        QVERIFY(check.damaged);
        // The one copy is the good one made before the damage. The failed attempt neither added a
        // copy nor pushed this one out, and the next line shows that it left no temporary file.
        QCOMPARE(listBackups(m_dir->path()).size(), 1);
        QCOMPARE(QDir(backupFolder(m_dir->path())).entryList(QDir::Files).size(), 1);

        // A wrong key proves nothing either, and says nothing about damage.
        const BackupResult wrongKey = writeBackup(m_dir->path(), QStringLiteral("Wrong_Key_123"));
        QVERIFY(!wrongKey.ok);
        // The store is still damaged here, but with the wrong key that cannot be told from a sound
        // one, so only ok reports the failure.
        QVERIFY(!wrongKey.damaged);
    }

    void restoreReplacesTheStoreWithAProvenCopy()
    {
        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(result.ok);
        // These four persons exist only in the live store, not in the backup. Their absence after
        // the restore shows that the file was really replaced.
        addPersons(*m_store, 2, 4);
        m_store.reset();

        QString error;
        QVERIFY2(restoreBackupFile(m_dir->path(), Key, result.path, &error), qPrintable(error));
        QMap<QString, qint64> counts;
        QVERIFY(countPersonsPerCategory(storeFilePath(m_dir->path()), Key, &counts));
        // value() gives 0 for a category that is not in the map, so this holds when no person of
        // category 2 is left.
        QCOMPARE(counts.value(QStringLiteral("2")), 0);
        QCOMPARE(counts.value(QStringLiteral("1")), 3);
        QVERIFY(!QFileInfo::exists(storeFilePath(m_dir->path()) + QStringLiteral(".restore")));
    }

    void restoreRefusesADamagedCopy()
    {
        const BackupResult result = writeBackup(m_dir->path(), Key);
        QVERIFY(result.ok);
        // Marks the live store with a person the backup lacks. Finding it afterwards shows that
        // the refused restore did not touch the store.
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

    // Sound pages are not enough: a copy offered for a restore must hold the program's tables.
    void restoreRefusesACopyWithoutTheProgramsTables_data()
    {
        // change holds SQL statements separated by semicolons, to be run on a complete store. An
        // empty change stands for a database without the program's tables. finding is the exact
        // message expected from both the check and the restore.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("finding");
        QTest::newRow("no tables") << QString() << QStringLiteral("缺少数据表 config");
        QTest::newRow("a table gone") << QStringLiteral("drop table yhxx") << QStringLiteral("缺少数据表 yhxx");
        // The new t_jbqk has neither XM nor RCLX, but the expected finding names XM alone.
        QTest::newRow("a column gone") << QStringLiteral("alter table t_jbqk rename to old_jbqk;"
                                                         "create table t_jbqk (RYID INTEGER, IDCARD TEXT)")
                                       << QStringLiteral("数据表 t_jbqk 缺少列 XM");
    }

    void restoreRefusesACopyWithoutTheProgramsTables()
    {
        QFETCH(QString, change);
        QFETCH(QString, finding);
        const QString copy = m_dir->path() + QStringLiteral("/copy.dll");
        {
            // The inner block closes the store at its end, before the file is moved and checked.
            // The bare case is created at its final path, the others in a folder of their own.
            std::unique_ptr<Store> made = change.isEmpty() ? Store::create(copy, Key) : makeTestStore(m_dir->path() + QStringLiteral("/c"), Key);
            QVERIFY(made);
            for (const QString &sql : change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                QVERIFY2(made->ExecSql(sql), qPrintable(made->lastError()));
            // An empty keyed file holds no page yet: one statement makes it a database.
            if (change.isEmpty())
                QVERIFY(made->ExecSql(QStringLiteral("create table notes (x INTEGER)")));
        }
        // Brings the changed store to the path the bare case already uses, so the checks below
        // serve all rows.
        if (!change.isEmpty())
            QVERIFY(QFile::rename(m_dir->path() + QStringLiteral("/c/LocalRes.dll"), copy));
        QCOMPARE(checkStoreFile(copy, Key), finding);
        QString error;
        QVERIFY(!restoreBackupFile(m_dir->path(), Key, copy, &error));
        QCOMPARE(error, finding);
        QMap<QString, qint64> counts;
        // The refused restore must leave the live store as init made it, with its three persons of
        // category 1 and all tables in place.
        QVERIFY(countPersonsPerCategory(storeFilePath(m_dir->path()), Key, &counts));
        QCOMPARE(counts.value(QStringLiteral("1")), 3);
        QCOMPARE(checkStoreFile(storeFilePath(m_dir->path()), Key), QString());
    }

    void sharedLockShutsOutTheExclusiveOne()
    {
        auto shared = InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared);
        QVERIFY(shared);
        // This second shared lock is a temporary and is gone at the end of the statement, so only
        // the one held in shared blocks the exclusive request below.
        QVERIFY(InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Shared));
        QString error;
        QVERIFY(!InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Exclusive, &error));
        QVERIFY(!error.isEmpty());
        // Once the last shared lock is released, the same exclusive request must succeed.
        shared.reset();
        QVERIFY(InstallationLock::acquire(m_dir->path(), InstallationLock::Kind::Exclusive));
    }

private:
    // Opening a file does not create its folder, so a backup must have been written before this is
    // called.
    void writeFileBeside(const QString &name)
    {
        QFile file(backupFolder(m_dir->path()) + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Declared before m_store so that it is destroyed after it, should cleanup not have run.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
