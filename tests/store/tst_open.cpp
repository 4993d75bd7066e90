/*
 * Creates, opens and spoils encrypted store files in temporary folders and checks what Store
 * accepts, refuses and leaves on disk. Every slot makes its own folder, so the slots share only
 * m_key and need no order. Several begin with makeTestStore, which puts a keyed LocalRes.dll into
 * the folder, and then reopen that file through Store or read its raw bytes. The refusal tests
 * look for an error text as well as a null result.
 */
#include "store/Store.h"

#include "store/Schema.h"
#include "tests/support/TestStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestStoreOpen : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheRightKey();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void missingFileIsNotCreated();
    void createRefusesExistingFileAndIsOwnerOnly();
    void fileIsEncryptedAtRest();
    void readOnlyConnectionReadsButCannotWrite();
    void noPlainSqliteLibraryIsMapped();

private:
    const QString m_key = QStringLiteral("Test_Key_1234");
};

void TestStoreOpen::opensWithTheRightKey()
{
    QTemporaryDir dir;
    {
        // The inner block closes this store before the file is opened again, so the value below
        // comes from disk and not from a connection still in use.
        auto store = makeTestStore(dir.path(), m_key);
        QVERIFY(store);
        QVERIFY(store->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('k', 'v')")));
    }
    QString error;
    auto store = Store::open(dir.filePath(QStringLiteral("LocalRes.dll")), m_key, Store::Mode::ReadWrite, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->SqlScalar(QStringLiteral("select ConfigValue from config")), QStringLiteral("v"));
    // "delete" is SQLite's rollback journal, removed after each transaction, and 2 is its name for
    // synchronous=FULL. Both are settings of a connection that Store::open has to leave in force.
    QCOMPARE(store->SqlScalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    QCOMPARE(store->SqlScalar(QStringLiteral("PRAGMA synchronous")), QStringLiteral("2"));
    QCOMPARE(store->mode(), Store::Mode::ReadWrite);
}

// Each row carries only a kind; refusesBadFiles builds the matching file and picks the key from
// it.
void TestStoreOpen::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("wrong key") << QStringLiteral("wrongkey");
    QTest::newRow("plain text") << QStringLiteral("text");
    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("unencrypted database") << QStringLiteral("plain");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestStoreOpen::refusesBadFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LocalRes.dll"));
    if (kind == QLatin1String("wrongkey")) {
        QVERIFY(makeTestStore(dir.path(), m_key));
    } else if (kind == QLatin1String("plain")) {
        // Without a key the shell writes a clear database, as a plain SQLite would.
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("no sqlcipher shell");
        QCOMPARE(QProcess::execute(QStringLiteral("sqlcipher"),
                                   {path, QStringLiteral("create table config (ConfigName, ConfigValue);")}),
                 0);
        // Confirms that the shell really wrote a clear database; otherwise the case would only
        // repeat the one with the wrong key. The 15 bytes read are the visible part of SQLite's
        // header string.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(15) == "SQLite format 3");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("LocalRes.dll")));
    } else {
        // Opening for writing creates the file, so the "empty" kind needs no branch and stays at
        // zero length. The "random" bytes come from a fixed formula, starting with 13 and 151, so
        // each run tests the same content.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            file.write("这不是数据库\nnot a database at all\n");
        else if (kind == QLatin1String("random"))
            for (int i = 0; i < 8192; ++i)
                file.putChar(char((i * 7919 + 13) % 251));
    }
    QString error;
    // Only the "wrongkey" file gets another key. The others are tried with m_key, so their refusal
    // is due to the file itself.
    const QString key = kind == QLatin1String("wrongkey") ? QStringLiteral("Wrong_Key_123") : m_key;
    QVERIFY(!Store::open(path, key, Store::Mode::ReadWrite, &error));
    QVERIFY(!error.isEmpty());
    // Read-only opening must refuse them too, and it is called without an error pointer, which is
    // optional.
    QVERIFY(!Store::open(path, key, Store::Mode::ReadOnly));
}

void TestStoreOpen::missingFileIsNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LocalRes.dll"));
    QString error;
    QVERIFY(!Store::open(path, m_key, Store::Mode::ReadWrite, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!Store::open(path, m_key, Store::Mode::ReadOnly));
    QVERIFY(!QFileInfo::exists(path));
    // SQLite creates a missing database by default, so Store has to prevent it in both modes. The
    // folder must stay entirely empty, which covers side files such as a journal as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestStoreOpen::createRefusesExistingFileAndIsOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LocalRes.dll"));
    {
        auto store = Store::create(path, m_key);
        QVERIFY(store);
    }
    // Group and others may neither read nor write the file. The store is closed by then, so these
    // are the permissions it is left with.
    QCOMPARE(QFileInfo(path).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QString error;
    QVERIFY(!Store::create(path, m_key, &error));
    QVERIFY(!error.isEmpty());
    // Refusing must not have harmed the file: it still opens with its key.
    QVERIFY(Store::open(path, m_key));
}

void TestStoreOpen::fileIsEncryptedAtRest()
{
    QTemporaryDir dir;
    {
        // The block closes the store first, so that the file read below is complete.
        auto store = makeTestStore(dir.path(), m_key);
        QVERIFY(store);
        QVERIFY(store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, UserName) values ('secretlogin', ?)"),
                               {QStringLiteral("管理员")}));
    }
    QFile file(dir.filePath(QStringLiteral("LocalRes.dll")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An empty file would pass the three negative checks after this one. They look for SQLite's
    // header, a stored value, and the table definitions, which SQLite keeps as plain SQL text.
    QVERIFY(bytes.size() > 0);
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("secretlogin"));
    QVERIFY(!bytes.contains("CREATE TABLE"));
}

void TestStoreOpen::readOnlyConnectionReadsButCannotWrite()
{
    QTemporaryDir dir;
    auto writer = makeTestStore(dir.path(), m_key);
    QVERIFY(writer);
    QVERIFY(writer->ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values ('RYXX', 4)")));
    // The writer stays open meanwhile, so this also shows that a reader can work beside it.
    auto reader = Store::open(writer->path(), m_key, Store::Mode::ReadOnly);
    QVERIFY(reader);
    QCOMPARE(reader->mode(), Store::Mode::ReadOnly);
    QCOMPARE(reader->SqlScalar(QStringLiteral("select KeyV from chgrecord")), QStringLiteral("4"));
    QVERIFY(!reader->ExecSql(QStringLiteral("delete from chgrecord")));
    QVERIFY(!reader->lastError().isEmpty());
    // Counted through the writer, which shows that the refused delete left the row in place and
    // did not merely report an error.
    QCOMPARE(writer->SqlScalar(QStringLiteral("select count(*) from chgrecord")), QStringLiteral("1"));
}

void TestStoreOpen::noPlainSqliteLibraryIsMapped()
{
    QTemporaryDir dir;
    // A store must be opened before the map is read, so that the database library is certain to be
    // loaded.
    auto store = makeTestStore(dir.path(), m_key);
    QVERIFY(store);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromLocal8Bit(maps.readAll());
    QVERIFY(text.contains(QLatin1String("libsqlcipher")));
    // Both libraries export the same sqlite3 function names. With both mapped, calls could bind to
    // the plain one, which knows nothing of keys.
    QVERIFY2(!text.contains(QLatin1String("libsqlite3.so")), "the system SQLite is loaded beside SQLCipher");
}

QTEST_GUILESS_MAIN(TestStoreOpen)
#include "tst_open.moc"
