/*
 * Checks single-DES encryption at three levels: a byte array in memory, an archive file turned
 * into a package, and an archive sealed while it is still being written. DesEncryptText is first
 * held against fixed vectors and against decrypt(), which calls OpenSSL directly; the archive
 * tests then use DesEncryptText as their reference, so a fault there can fail them too. Each _data
 * slot fills a table and the slot of the same base name runs once per row, fetching its columns by
 * name. The file tests work in a fresh temporary folder for each run, so no row sees another's
 * files.
 */
#include "export/PackageSealer.h"
#include "export/package/DesCipher.h"
#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/des.h>

namespace {


// The receiving side's view: plain single-DES decryption, block by block.
QByteArray decrypt(const QByteArray &key, const QByteArray &cipher)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DES_cblock block = {};
    // Copies at most eight key bytes over a zeroed block, so a long key is cut and a short one
    // zero-extended: "k3y" becomes three characters and five zero bytes.
    memcpy(block, key.constData(), size_t(qMin<qsizetype>(key.size(), 8)));
    DES_key_schedule schedule;
    // The unchecked call accepts any parity. Zero bytes that fill out a short key have even
    // parity, which the checking variant would refuse.
    DES_set_key_unchecked(&block, &schedule);
    QByteArray plain(cipher.size(), '\0');
    // Only whole blocks are decrypted; a tail of fewer than eight bytes would stay zero in the
    // result. The callers compare the cipher's size first, so a wrong length shows up there.
    for (qsizetype i = 0; i + 8 <= cipher.size(); i += 8)
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock *>(const_cast<char *>(cipher.constData() + i)),
                        reinterpret_cast<DES_cblock *>(plain.data() + i), &schedule, DES_DECRYPT);
#pragma GCC diagnostic pop
    return plain;
}

QByteArray randomBytes(qsizetype size)
{
    // fillRange writes whole 32-bit words, so the buffer is rounded up to a multiple of four and
    // cut afterwards: for size 5, (5 + 3) / 4 * 4 gives 8 bytes, two words are filled, and
    // truncate leaves 5.
    QByteArray bytes((size + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

// Replaces whatever the file held; a failed open or a short write gives false.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty, just like an empty file. Where empty content is
// expected, the caller must check separately that the file exists.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest runs the private slots in the order declared here. Q_OBJECT in a .cpp file needs the
// generated .moc included at the end.
class TestDes : public QObject {
    Q_OBJECT

private slots:
    void knownAnswers_data();
    void knownAnswers();
    void padding_data();
    void padding();
    void keyHandling_data();
    void keyHandling();
    void largeInputMatchesBlockwise();
    void writeTextFile();
    void encryptsArchive_data();
    void encryptsArchive();
    void sealsAnArchiveWhileItGrows_data();
    void sealsAnArchiveWhileItGrows();
};

void TestDes::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // Every plain text in this table is exactly one block, so these rows test the cipher itself
    // without any padding.
    QTest::newRow("classic") << QByteArray::fromHex("133457799BBCDFF1") << QByteArray::fromHex("0123456789ABCDEF")
                             << QByteArray::fromHex("85E813540F0AB405");
    QTest::newRow("zero result") << QByteArray::fromHex("0E329232EA6D0D73") << QByteArray::fromHex("8787878787878787")
                                 << QByteArray::fromHex("0000000000000000");
    QTest::newRow("Now is t") << QByteArray::fromHex("0123456789ABCDEF") << QByteArray("Now is t")
                              << QByteArray::fromHex("3FA40E8A984D4815");
    QTest::newRow("variable plaintext") << QByteArray::fromHex("0101010101010101")
                                        << QByteArray::fromHex("8000000000000000")
                                        << QByteArray::fromHex("95F8A5E5DD31D900");
    QTest::newRow("variable key") << QByteArray::fromHex("8001010101010101") << QByteArray::fromHex("0000000000000000")
                                  << QByteArray::fromHex("95A8D72813DAA94D");
    // Parity bits play no role: 0x00 and 0x01 in every byte give the same key.
    QTest::newRow("parity ignored") << QByteArray::fromHex("0000000000000000")
                                    << QByteArray::fromHex("8000000000000000")
                                    << QByteArray::fromHex("95F8A5E5DD31D900");
}

void TestDes::knownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QTEST(DesEncryptText(key, plain), "cipher");
}

void TestDes::padding_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("size");
    // The size column is the expected cipher length: the data rounded up to a multiple of eight.
    // Full blocks gain nothing, so 8 stays 8 and 9 becomes 16.
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("7") << QByteArray("1234567") << 8;
    QTest::newRow("8") << QByteArray("12345678") << 8;
    QTest::newRow("9") << QByteArray("123456789") << 16;
    QTest::newRow("13") << QByteArray("thirteen byte") << 16;
    QTest::newRow("16") << QByteArray("sixteen bytes!!!") << 16;
    // The explicit length keeps the embedded zero; without it the array would end after "a".
    QTest::newRow("zeros inside") << QByteArray("a\0b", 3) << 8;
}

void TestDes::padding()
{
    QFETCH(QByteArray, data);
    QFETCH(int, size);
    const QByteArray key("pkg_key.0123456789abcd");
    const QByteArray cipher = DesEncryptText(key, data);
    QCOMPARE(cipher.size(), qsizetype(size));
    // Padding is plain zero bytes with no record of their count, so decryption returns them along
    // with the data: "1234567" comes back with one zero, "thirteen byte" with three.
    QCOMPARE(decrypt(key, cipher), data + QByteArray(size - data.size(), '\0'));
}

void TestDes::keyHandling_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sameAs");
    QTest::newRow("22 characters use the first 8") << QByteArray("abcdefgh_ijklmn.opq_rs") << QByteArray("abcdefgh");
    // Length 8 is passed so that the trailing zeros belong to the key; otherwise both columns
    // would hold "abc" and the row would prove nothing.
    QTest::newRow("short key is zero-extended") << QByteArray("abc") << QByteArray("abc\0\0\0\0\0", 8);
    QTest::newRow("empty key is eight zeros") << QByteArray() << QByteArray(8, '\0');
}

void TestDes::keyHandling()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sameAs);
    // Two equal blocks encrypt alike (no chaining); the third differs.
    const QByteArray data = QByteArray("ABCDEFGH") + QByteArray("ABCDEFGH") + QByteArray("ABCDEFGI");
    const QByteArray cipher = DesEncryptText(key, data);
    QCOMPARE(cipher, DesEncryptText(sameAs, data));
    QCOMPARE(cipher.mid(0, 8), cipher.mid(8, 8));
    QVERIFY(cipher.mid(8, 8) != cipher.mid(16, 8));
}

void TestDes::largeInputMatchesBlockwise()
{
    // Big enough to be spread over threads; every block must still be where it belongs.
    const QByteArray key("k3y");
    // The 5 bytes beyond 3 MiB leave the last block incomplete, so three zeros must be added at
    // the very end and nowhere between pieces.
    const QByteArray data = randomBytes((qsizetype(3) << 20) + 5);
    const QByteArray cipher = DesEncryptText(key, data);
    QCOMPARE(cipher.size(), data.size() + 3);
    QCOMPARE(decrypt(key, cipher), data + QByteArray(3, '\0'));
    // 1 MiB is a multiple of eight, so this offset starts a block. Without chaining, that block
    // encrypted alone must equal the same one inside the large result.
    QCOMPARE(cipher.mid(1 << 20, 8), DesEncryptText(key, data.mid(1 << 20, 8)));
}

void TestDes::writeTextFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.he"));
    // The file starts out longer than the new content, so leftover bytes from the old one would
    // show in the comparison.
    QVERIFY(writeBytes(path, QByteArray(100, 'x')));
    // A zero, a CR LF pair and a byte above 0x7f must all arrive unchanged: no end at the zero, no
    // newline translation, no re-encoding.
    const QByteArray bytes("\0\r\n\xff", 4);
    QVERIFY(WriteTextFile(path, bytes));
    QCOMPARE(readBytes(path), bytes);
    // The mask covers the read, write and execute bits of group and others; none may be set, even
    // though the file existed before with default permissions.
    QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
    QVERIFY(!WriteTextFile(dir.filePath(QStringLiteral("missing/p.he")), bytes));
}

void TestDes::encryptsArchive_data()
{
    QTest::addColumn<qsizetype>("archiveSize"); // -1: no archive
    QTest::addColumn<bool>("packageWritable");
    QTest::addColumn<bool>("ok");
    QTest::newRow("13 bytes") << qsizetype(13) << true << true;
    QTest::newRow("empty archive") << qsizetype(0) << true << true;
    QTest::newRow("more chunks than buffers") << (qsizetype(65) << 20) + 3 << true << true;
    QTest::newRow("no archive") << qsizetype(-1) << true << false;
    QTest::newRow("package not writable") << qsizetype(13) << false << false;
}

void TestDes::encryptsArchive()
{
    QFETCH(qsizetype, archiveSize);
    QFETCH(bool, packageWritable);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString pending = dir.filePath(QStringLiteral("20260305143007"));
    QVERIFY(QDir().mkpath(pending + QStringLiteral("/DATA")));
    QVERIFY(writeBytes(pending + QStringLiteral("/DATA/XX1.csv"), "a"));
    const QString archive = pending + QStringLiteral(".zip");
    const QByteArray bytes = randomBytes(std::max<qsizetype>(archiveSize, 0));
    if (archiveSize >= 0)
        QVERIFY(writeBytes(archive, bytes));
    // The "gone" folder is never created, so opening a package there must fail.
    const QString package =
        packageWritable ? pending + QStringLiteral(".he") : dir.filePath(QStringLiteral("gone/20260305143007.he"));
    const QByteArray key("abcdefgh_ijklmn.opq_rs");

    // Reading every chunk back must neither change the package nor find a fault in a sound one.
    for (const ReadBack readBack : {ReadBack::Skip, ReadBack::Verify}) {
        QString problem;
        QCOMPARE(encryptArchive(key, archive, package, readBack, &problem), ok);
        // Holds for the failing rows too: a missing archive or an unwritable target returns false
        // and leaves the problem text empty.
        QCOMPARE(problem, QString());
        // The archive and its folder are the caller's; the package is complete or absent, and
        // no temporary file is left beside it.
        QCOMPARE(QFile::exists(archive), archiveSize >= 0);
        QVERIFY(QFile::exists(pending));
        const QStringList archiveOnly =
            archiveSize >= 0 ? QStringList{QStringLiteral("20260305143007.zip")} : QStringList();
        if (ok) {
            const QByteArray cipher = readBytes(package);
            // 13 bytes give (13 + 7) / 8 * 8 = 16, and an empty archive gives an empty package,
            // whose existence the folder listing below confirms.
            QCOMPARE(cipher.size(), (bytes.size() + 7) / 8 * 8);
            QCOMPARE(cipher, DesEncryptText(key.left(8), bytes));
            // Hidden files are listed as well, so a leftover with a leading dot would be noticed.
            // Entries come sorted by name, which puts .he before .zip.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("20260305143007.he")} + archiveOnly);
            // Removed so that the Verify round has to create the package again instead of finding
            // the one from the Skip round.
            QVERIFY(QFile::remove(package));
        } else {
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), archiveOnly);
        }
    }
}

void TestDes::sealsAnArchiveWhileItGrows_data()
{
    QTest::addColumn<QString>("after"); // what the compressor does once early pieces are sealed
    QTest::newRow("grows") << "grow";
    QTest::newRow("rewrites an early byte, then grows") << "rewrite";
    QTest::newRow("ends shorter") << "shrink";
    QTest::newRow("fails") << "abandon";
}

// Whatever the compressor does to what was sealed early, the package is the encryption of the
// archive as it was left, or nothing at all.
void TestDes::sealsAnArchiveWhileItGrows()
{
    QFETCH(QString, after);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("20260305143007.zip"));
    const QString package = dir.filePath(QStringLiteral("20260305143007.he"));
    const QByteArray key("abcdefgh_ijklmn.opq_rs");
    QByteArray bytes = randomBytes((qsizetype(6) << 20) + 5);
    QVERIFY(writeBytes(archive, bytes));
    {
        // The block ends the sealer's life before the folder is examined, so whatever its
        // destructor does to the files is already done.
        PackageSealer sealer(key, archive, package, ReadBack::Verify);
        sealer.startEarly();
        // Waits up to ten seconds for early work to happen; changing the archive sooner could
        // leave nothing sealed for the change to invalidate.
        QTRY_COMPARE_WITH_TIMEOUT(sealer.earlyPieces(), 5, 10000);
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (after == QLatin1String("rewrite")) {
            // XOR with a non-zero value always changes the byte, and the expected bytes are
            // changed in step with the file.
            bytes[100] = char(bytes.at(100) ^ 0x5a);
            QVERIFY(file.seek(100) && file.write(bytes.mid(100, 1)) == 1);
        }
        if (after == QLatin1String("grow") || after == QLatin1String("rewrite")) {
            // 6 MiB + 5 plus 3 MiB + 3 is a multiple of eight, so the grown archive needs no
            // padding although its first length did.
            const QByteArray more = randomBytes((qsizetype(3) << 20) + 3);
            bytes += more;
            QVERIFY(file.seek(file.size()) && file.write(more) == more.size());
        }
        if (after == QLatin1String("shrink")) {
            // Cuts far below the original 6 MiB, and 700 leaves four bytes in the last block, so
            // the new end needs padding in the middle of former data.
            bytes.truncate((qsizetype(1) << 20) + 700);
            QVERIFY(file.resize(bytes.size()));
        }
        // Closing flushes QFile's buffer; finish() must find the final archive on disk.
        file.close();
        // When abandoned, finish() is never called and the sealer is simply destroyed, which must
        // leave the archive alone in the folder.
        if (after != QLatin1String("abandon")) {
            QString problem;
            QVERIFY(sealer.finish(&problem));
            QCOMPARE(problem, QString());
        }
    }
    if (after == QLatin1String("abandon")) {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(archive).fileName()});
        return;
    }
    QCOMPARE(readBytes(package), DesEncryptText(key, bytes));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QFileInfo(package).fileName(), QFileInfo(archive).fileName()}));
}

// The guiless main creates only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDes)
#include "tst_des.moc"
