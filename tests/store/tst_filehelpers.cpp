/*
 * Tests the file helpers in temporary folders: the rule for plain file names, writing that shows a
 * file only when it is complete, and removal of a folder tree. The writing tests look at the
 * content, at the permissions and at the full folder listing with hidden entries, so a forgotten
 * temporary file is noticed. Failures are brought about by missing folders, by a folder standing
 * where the file should go and by giving up a writer before its commit.
 */
#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestFileHelpers : public QObject {
    Q_OBJECT

private slots:
    void plainFileNames_data();
    void plainFileNames();
    void atomicWrite();
    void atomicWriteFailsInMissingFolder();
    void streamingWriter();
    void deleteFolderTree();
};

void TestFileHelpers::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ordinary") << QStringLiteral("110105194912310021_张三_5.jpg") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot") << QStringLiteral(".") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
    // Only one and two dots have a meaning as folders. Three are an ordinary name, so a rule
    // against all names made of dots would be too strict.
    QTest::newRow("three dots") << QStringLiteral("...") << true;
    QTest::newRow("slash") << QStringLiteral("../etc/passwd") << false;
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    QTest::newRow("255 bytes") << QString(85, QChar(0x4E2D)) << true; // 3 bytes each in UTF-8
    // 86 characters but 255 + 1 = 256 bytes, so the limit has to be counted in UTF-8 bytes and not
    // in characters.
    QTest::newRow("256 bytes") << QString(85, QChar(0x4E2D)) + QLatin1Char('a') << false;
}

void TestFileHelpers::plainFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(name), plain);
}

void TestFileHelpers::atomicWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(writeFileAtomically(path, "first", true));
    // The second write meets an existing file and must replace it whole, not append to it or fail.
    QVERIFY(writeFileAtomically(path, "second", true));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("second"));
    QCOMPARE(QFileInfo(path).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    const QString shared = dir.filePath(QStringLiteral("b.txt"));
    // Without the third argument the file is readable by others, unlike the owner-only one above.
    // This also needs a umask that leaves that bit alone.
    QVERIFY(writeFileAtomically(shared, "doc"));
    QVERIFY(QFileInfo(shared).permissions() & QFileDevice::ReadOther);
    // Removed so that the listing below is expected to hold a.csv alone.
    QVERIFY(QFile::remove(shared));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.csv")});
}

void TestFileHelpers::atomicWriteFailsInMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("missing/a.csv")), "x"));
    // A folder in the way is not replaced, and no temporary file is left behind.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("b.csv")));
    QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("b.csv")), "x"));
    // Lists folders and hidden entries as well, so both the untouched b.csv folder and any
    // leftover would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("b.csv")});
}

void TestFileHelpers::streamingWriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("XX1.csv"));
    // Not owner-only, so the permission check after the later commit shows that the new file does
    // not take over the old one's access.
    QVERIFY(writeFileAtomically(path, "old", false));
    const auto folderEntries = [&dir] {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    };
    {
        // Given up half-way: the old file stays as it was and nothing else is left.
        SafeFileWriter abandoned(path, SafeFileWriter::Access::Shared);
        QVERIFY(abandoned.open());
        // There is no commit before the block ends, so the destructor has to discard what was
        // written.
        QVERIFY(abandoned.write("half"));
    }
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("XX1.csv")});
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();

    // Written in pieces and with another writer's bytes after them; visible only on commit,
    // and owner-only as asked.
    SafeFileWriter tail(dir.filePath(QStringLiteral("part")));
    QVERIFY(tail.open());
    QVERIFY(tail.write("\r\nrow 2"));
    SafeFileWriter file(path);
    QVERIFY(file.open());
    QVERIFY(file.write("header") && file.write("\r\nrow 1"));
    // Appended bytes follow what file already holds, which gives header, row 1, row 2. The line
    // breaks come from the pieces themselves.
    QVERIFY(file.append(tail));
    QVERIFY(file.commit());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("header\r\nrow 1\r\nrow 2"));
    QCOMPARE(written.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // A writer that could not open gives its reason and fails every later step.
    SafeFileWriter nowhere(dir.filePath(QStringLiteral("missing/a.csv")));
    QVERIFY(!nowhere.open());
    QVERIFY(!nowhere.error().isEmpty());
    // Callers may test only the commit, so a write after a failed open must report failure and not
    // crash or pretend to succeed.
    QVERIFY(!nowhere.write("x"));
    QVERIFY(!nowhere.commit());
}

void TestFileHelpers::deleteFolderTree()
{
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("20240101120000"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/DATA")));
    QVERIFY(writeFileAtomically(tree + QStringLiteral("/DATA/XX1.csv"), "x"));
    DeleteFolderTree(tree);
    QVERIFY(!QFileInfo::exists(tree));
    // The tree is already gone, and the next call passes an empty path. Neither may do harm, and
    // the check at the end shows that the parent folder is still there.
    DeleteFolderTree(tree);
    DeleteFolderTree(QString());
    QVERIFY(QFileInfo::exists(dir.path()));
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
