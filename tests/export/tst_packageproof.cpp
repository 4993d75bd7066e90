#include "export/package/PackageProof.h"
#include "export/package/PackageReader.h"

#include "tests/export/PackageFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

using namespace packagefixture;

namespace {

// Name of the photo in the sample contents, without its PIC/ folder. The manifests list it in the
// same form.
const QString Photo = QStringLiteral("3_110101198001010011.jpg");

// Has to agree with sampleContents(), row counts included; otherwise the intact cases would report
// a difference.
PackageManifest sampleManifest()
{
    PackageManifest manifest;
    manifest.csvRows = {{QStringLiteral("XX8.csv"), 3}, {QStringLiteral("XX16.csv"), 1}};
    manifest.photos = {Photo};
    return manifest;
}

// Flips one byte of the plain archive at the first place where needle occurs.
bool damageArchive(const QString &he, const QByteArray &needle)
{
    // Works on the decrypted bytes because a change in the encrypted file would garble a whole
    // cipher block instead of one byte.
    QByteArray zip = decrypt(he);
    const qsizetype at = zip.indexOf(needle);
    // False if the needle does not occur, so a test cannot go on with an undamaged package.
    if (at < 0)
        return false;
    // XOR with a value other than zero changes the byte whatever it was. The middle of the needle
    // is hit: in the 13 bytes of PIC/3_150.jpg it is byte 6, the digit 1.
    zip[at + needle.size() / 2] = char(zip.at(at + needle.size() / 2) ^ 0x5a);
    return encryptTo(he, zip.left(zip.size()));
}

} // namespace

class TestPackageProof : public QObject {
    Q_OBJECT

private slots:
    void proof_data();
    void proof();
    void reportsContents();
    void provesThePlainArchive_data();
    void provesThePlainArchive();
    void damagedRecordIsRefused_data();
    void damagedRecordIsRefused();
    void readsEntriesOfABigPackageOnManyThreads_data();
    void readsEntriesOfABigPackageOnManyThreads();

private:
    // Shared by all rows and tests, so packages need names that do not clash.
    QTemporaryDir m_dir;
};

void TestPackageProof::proof_data()
{
    // Chooses what proof() does to the contents, the encrypted file or the key; empty leaves the
    // package as built.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("manifest"); // "none" (as the tool proves), "exact" (the job), "stored" (recovery)
    QTest::addColumn<QString>("problem");  // a part of the one problem expected; empty: proven

    QTest::newRow("intact, as the tool sees it") << ""
                                                 << "none"
                                                 << "";
    QTest::newRow("intact, as the job sees it") << ""
                                                << "exact"
                                                << "";
    QTest::newRow("intact, against the record in the store") << ""
                                                             << "stored"
                                                             << "";
    QTest::newRow("stored archive, intact") << "stored"
                                            << "exact"
                                            << "";
    QTest::newRow("wrong key") << "wrongKey"
                               << "none"
                               << "解密后不是 ZIP 归档：密钥不对";
    QTest::newRow("empty file") << "empty"
                                << "none"
                                << "数据包是空文件";
    QTest::newRow("length no multiple of 8") << "oddLength"
                                             << "none"
                                             << "不是 8 的倍数";
    // The length is no multiple of 8 here either, but the proof has to say that the package is cut
    // short, which tells the receiver more.
    QTest::newRow("cut inside a block") << "cutInBlock"
                                        << "none"
                                        << "数据包不完整（应至少 ";
    // Only the ZIP structure shows this cut, since the length remains a multiple of 8.
    QTest::newRow("cut at a block boundary") << "truncated"
                                             << "none"
                                             << "数据包不完整（应至少 ";
    QTest::newRow("data after the padding") << "trailing"
                                            << "none"
                                            << "ZIP 结束记录不在数据包末尾的填充之内";
    QTest::newRow("photo byte damaged in a stored archive") << "photoByte"
                                                            << "none"
                                                            << "照片 PIC/3_110101198001010011.jpg 已损坏，请发送方重新导出";
    QTest::newRow("CSV byte damaged in a deflated archive") << "csvByte"
                                                            << "none"
                                                            << "DATA/XX8.csv：";
    // Here the package is intact and the manifest asks for more than it holds; "moreRows" below
    // works the same way.
    QTest::newRow("a file the job wrote is missing") << ""
                                                     << "moreFiles"
                                                     << "DATA/XX30.csv：缺少条目";
    QTest::newRow("a photo the job wrote is missing") << "noPhoto"
                                                      << "exact"
                                                      << "PIC/3_110101198001010011.jpg：缺少条目";
    QTest::newRow("an extra photo") << "extraPhoto"
                                    << "exact"
                                    << "PIC/extra.jpg：多余的条目";
    QTest::newRow("an unknown data file") << "extraData"
                                          << "none"
                                          << "DATA/extra.txt：多余的条目";
    QTest::newRow("a file in OTHER") << "extraOther"
                                     << "none"
                                     << "OTHER/readme.txt：多余的条目";
    QTest::newRow("a photo in a subfolder") << "nestedPhoto"
                                            << "none"
                                            << "PIC/x/1.jpg：多余的条目";
    QTest::newRow("OTHER missing") << "noOther"
                                   << "none"
                                   << "OTHER/：缺少条目";
    QTest::newRow("no basic information") << "noBasic"
                                          << "none"
                                          << "DATA/XX8.csv：缺少条目";
    QTest::newRow("row count differs from the writer's") << ""
                                                         << "moreRows"
                                                         << "DATA/XX8.csv：3 行数据，导出时写了 4 行";
    QTest::newRow("header differs from the file set") << "header"
                                                      << "none"
                                                      << "DATA/XX16.csv：表头与文件集不符";
    // The same picture under another name: the number of photos still agrees, so only the digest
    // of the names in the stored record reveals it.
    QTest::newRow("photo differs from the record") << "renamedPhoto"
                                                   << "stored"
                                                   << "照片与导出时不符";
}

// Every damage is found and named: what is wrong and where.
void TestPackageProof::proof()
{
    QFETCH(QString, damage);
    QFETCH(QString, manifest);
    QFETCH(QString, problem);

    QMap<QString, QByteArray> contents = sampleContents();
    QStringList zipArguments;
    // -mx0 stores entries without compression, so the photo's bytes stand in the archive as they
    // are and can be searched for.
    if (damage == QLatin1String("stored") || damage == QLatin1String("photoByte"))
        zipArguments << QStringLiteral("-mx0");
    if (damage == QLatin1String("noPhoto"))
        contents.remove(QStringLiteral("PIC/") + Photo);
    if (damage == QLatin1String("extraPhoto"))
        contents.insert(QStringLiteral("PIC/extra.jpg"), "jpeg");
    // mid(2) removes the leading "3_", so only the first digit of the name changes. take() removes
    // the old entry and passes its bytes on.
    if (damage == QLatin1String("renamedPhoto"))
        contents.insert(QStringLiteral("PIC/4_") + Photo.mid(2), contents.take(QStringLiteral("PIC/") + Photo));
    if (damage == QLatin1String("extraData"))
        contents.insert(QStringLiteral("DATA/extra.txt"), "x");
    if (damage == QLatin1String("extraOther"))
        contents.insert(QStringLiteral("OTHER/readme.txt"), "x");
    if (damage == QLatin1String("nestedPhoto"))
        contents.insert(QStringLiteral("PIC/x/1.jpg"), "x");
    if (damage == QLatin1String("noBasic"))
        contents.remove(QStringLiteral("DATA/XX8.csv"));
    // Renames one column and keeps the number of columns, so only a comparison of the names can
    // notice it.
    if (damage == QLatin1String("header"))
        contents[QStringLiteral("DATA/XX16.csv")].replace("yx,", "school,");

    // The first 20 characters of the tag name the package. They must differ from row to row, and
    // none may contain another, because packages of earlier rows stay in the directory and the
    // check at the end filters by this name.
    const QString he =
        build(m_dir.filePath(
                  QString::fromLatin1(QTest::currentDataTag()).left(20).replace(QLatin1Char(' '), QLatin1Char('_'))),
              contents, zipArguments, damage == QLatin1String("noOther"));
    QVERIFY(!he.isEmpty());
    QByteArray key = Key;
    QFile file(he);
    if (damage == QLatin1String("wrongKey"))
        key = "another.key.0123456789";
    if (damage == QLatin1String("empty"))
        QVERIFY(file.resize(0));
    // 3 bytes after a length that is a multiple of 8 leave a remainder of 3.
    if (damage == QLatin1String("oddLength"))
        QVERIFY(file.open(QIODevice::Append) && file.write("abc") == 3);
    // 16 bytes are two whole blocks, so the length stays a multiple of 8.
    if (damage == QLatin1String("truncated"))
        QVERIFY(file.resize(file.size() - 16));
    // Half of a multiple of 8 is a multiple of 4, and less 3 it is odd: 4096 becomes 2045, which
    // ends inside a block.
    if (damage == QLatin1String("cutInBlock"))
        QVERIFY(file.resize(file.size() / 2 - 3));
    // Adds one whole block, so that the length remains acceptable and the fault lies only in data
    // behind the end of the ZIP.
    if (damage == QLatin1String("trailing"))
        QVERIFY(encryptTo(he, decrypt(he) + QByteArray(8, 'x')));
    // The needle is 64 bytes from inside the photo, so the ZIP headers stay intact and the
    // checksum has to find the change.
    if (damage == QLatin1String("photoByte"))
        QVERIFY(damageArchive(he, sampleContents().value(QStringLiteral("PIC/") + Photo).mid(500, 64)));
    if (damage == QLatin1String("csvByte")) {
        // Deep inside the deflated XX8.csv: its local header name, then well into the data.
        QByteArray zip = decrypt(he);
        const qsizetype at = zip.indexOf("DATA/XX8.csv");
        // Never 0 in an archive that holds the entry, because a local header has 30 bytes before
        // its name.
        QVERIFY(at > 0);
        // The name has 12 bytes, so this is the byte 28 places behind its end.
        zip[at + 40] = char(zip.at(at + 40) ^ 0x5a);
        QVERIFY(encryptTo(he, zip));
    }
    // Writes out what was appended before the proof opens the file by its path.
    file.close();

    PackageManifest expected = sampleManifest();
    if (damage == QLatin1String("extraPhoto") || damage == QLatin1String("noPhoto"))
        expected.photos = {Photo};
    if (manifest == QLatin1String("moreFiles"))
        expected.csvRows.insert(QStringLiteral("XX30.csv"), 1);
    if (manifest == QLatin1String("moreRows"))
        expected.csvRows[QStringLiteral("XX8.csv")] = 4;
    // Done for each row, so a round trip through the stored text is also tested with the enlarged
    // manifests.
    std::optional<PackageManifest> stored = PackageManifest::fromStoredText(expected.toStoredText());
    QVERIFY(stored);
    QCOMPARE(stored->csvRows, expected.csvRows);
    // Holds only a pointer to the manifest, so expected and stored must outlive the call of
    // provePackage(). Left null, the package is checked without knowledge of what the export
    // wrote.
    PackageProofOptions options;
    if (manifest == QLatin1String("stored"))
        options.expected = &*stored;
    else if (manifest != QLatin1String("none"))
        options.expected = &expected;

    const PackageReport report = provePackage(he, key, options);
    if (problem.isEmpty()) {
        QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        // Together these two fix the size: an archive of 4093 bytes gives a package of 4096, and
        // one of 4096 gets no padding.
        QCOMPARE(report.packageSize % 8, 0);
        QVERIFY(report.packageSize - report.archiveSize < 8);
    } else {
        QVERIFY(!report.ok());
        // Allows one problem besides the expected one, so a single fault must not set off a long
        // list of consequences.
        QVERIFY2(report.problems.size() <= 2 && !report.problems.filter(problem).isEmpty(),
                 qPrintable(report.problems.join(QLatin1Char('\n'))));
        // The real size, and for a package cut short how long it must at least be.
        const qint64 size = QFileInfo(he).size();
        QCOMPARE(report.packageSize, size);
        // The message must give the real size and a larger minimum. It is read from the first
        // problem, so the cut has to be reported first.
        if (problem.startsWith(QStringLiteral("数据包不完整"))) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("应至少 (\\d+) 字节，只有 (\\d+) 字节")).match(report.problems.first());
            QVERIFY2(match.hasMatch(), qPrintable(report.problems.first()));
            QCOMPARE(match.captured(2).toLongLong(), size);
            QVERIFY(match.captured(1).toLongLong() > size);
        }
    }
    // Nothing plain was left beside the package.
    QCOMPARE(QDir(m_dir.path())
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
                 .filter(QFileInfo(he).completeBaseName()),
             QStringList({QFileInfo(he).fileName()}));
}

void TestPackageProof::reportsContents()
{
    QMap<QString, QByteArray> contents = sampleContents();
    // A comma inside a text field is no problem of the package: how a line splits is the
    // receiving side's to decide.
    contents[QStringLiteral("DATA/XX16.csv")] =
        csv(QStringLiteral("XX16.csv"), {"\"1\",,,\"A, B\",,,,,3", "\"2\",,,\"C\",,,,,5", "\"3\",,,,,,,,5"});
    const QString he = build(m_dir.filePath(QStringLiteral("contents")), contents);
    QVERIFY(!he.isEmpty());
    const PackageReport report = provePackage(he, Key);
    QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));

    QCOMPARE(report.files.size(), 2);
    QCOMPARE(report.files.at(0).fileName, QStringLiteral("XX8.csv"));
    QCOMPARE(report.files.at(0).title, QStringLiteral("基本情况"));
    QCOMPARE(report.files.at(0).rows, 3);
    QCOMPARE(report.files.at(1).fileName, QStringLiteral("XX16.csv"));
    QCOMPARE(report.files.at(1).rows, 3);
    QCOMPARE(report.photos.size(), 1);
    QCOMPARE(report.photos.first().fileName, Photo);
    QCOMPARE(report.photos.first().size, 2000);
}

// The compressor's own archive, as the export proves it while it encrypts: the same checks,
// without padding, and what is wrong is said of the archive.
void TestPackageProof::provesThePlainArchive_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem");
    QTest::newRow("intact") << "" << "";
    QTest::newRow("zero bytes after the end") << "padded" << "ZIP 结束记录不在压缩文件末尾";
    QTest::newRow("cut short") << "truncated" << "ZIP";
    QTest::newRow("not a ZIP") << "garbage" << "压缩程序生成的文件不是 ZIP 归档";
    QTest::newRow("empty") << "empty" << "压缩文件是空文件";
    QTest::newRow("missing") << "missing" << "压缩文件无法打开";
    QTest::newRow("CSV byte damaged") << "csvByte" << "DATA/XX8.csv：";
}

void TestPackageProof::provesThePlainArchive()
{
    QFETCH(QString, damage);
    QFETCH(QString, problem);
    const QString he = build(m_dir.filePath(QStringLiteral("plain")), sampleContents());
    QVERIFY(!he.isEmpty());
    // Proved first because the report gives the archive's length without padding, which the next
    // step needs.
    const PackageReport sealed = provePackage(he, Key);
    QVERIFY(sealed.ok());
    // Cuts off the padding that decryption leaves at the end, so zip is exactly what the
    // compressor wrote.
    QByteArray zip = decrypt(he).left(sealed.archiveSize);
    QVERIFY(QFile::remove(he));
    // Adds 1 to 8 zero bytes, 8 if the size is already a multiple of 8, so there is always
    // something behind the end. A package may have such padding but the plain archive may not.
    if (damage == QLatin1String("padded"))
        zip.append(QByteArray(8 - zip.size() % 8, '\0'));
    // The end record of a ZIP without a comment has 22 bytes, so cutting 30 removes all of it and
    // part of the directory.
    if (damage == QLatin1String("truncated"))
        zip.chop(30);
    if (damage == QLatin1String("garbage"))
        zip = QByteArray(5000, 'g');
    if (damage == QLatin1String("empty"))
        zip.clear();
    if (damage == QLatin1String("csvByte")) {
        const qsizetype at = zip.indexOf("DATA/XX8.csv");
        zip[at + 40] = char(zip.at(at + 40) ^ 0x5a);
    }
    const QString archive = m_dir.filePath(QStringLiteral("plain.zip"));
    QFile file(archive);
    // For "missing" the file is never opened and so never created; for "empty" it is created with
    // no bytes.
    if (damage != QLatin1String("missing"))
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(zip) == zip.size());
    file.close();

    const PackageManifest expected = sampleManifest();
    PackageProofOptions options;
    options.expected = &expected;
    const PackageReport report = proveArchive(archive, options);
    if (problem.isEmpty()) {
        QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));
        QCOMPARE(report.archiveSize, zip.size());
        QCOMPARE(report.files.size(), 2);
    } else {
        QVERIFY2(report.problems.size() <= 2 && !report.problems.filter(problem).isEmpty(),
                 qPrintable(report.problems.join(QLatin1Char('\n'))));
    }
    // The name is the same in each row, and "missing" relies on the previous row's archive being
    // gone.
    QFile::remove(archive);
}

// Enough entries and bytes that every thread reads several, and a file big enough to be
// decrypted ahead in chunks; the result is that of one thread.
void TestPackageProof::damagedRecordIsRefused_data()
{
    // The digest of an empty list of names, which agrees with the photo count 0, so the record
    // marked as written is consistent in itself.
    const QString digest = QString::fromLatin1(photoNamesDigest({}));
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("accepted");
    // The counts go in as raw JSON, so a row can pass a number in any notation or, with its own
    // quotes, a string.
    const auto record = [&](const QString &rows, const QString &photos, const QString &photoDigest) {
        return QStringLiteral("{\"csv\":{\"XX8.csv\":%1},\"photos\":%2,\"photoDigest\":\"%3\"}")
            .arg(rows, photos, photoDigest);
    };
    QTest::newRow("as written") << record(QStringLiteral("3"), QStringLiteral("0"), digest) << true;
    // Valid as a JSON number but far beyond a 64-bit integer, so it has to be refused before it is
    // converted.
    QTest::newRow("huge row count") << record(QStringLiteral("1e300"), QStringLiteral("0"), digest) << false;
    QTest::newRow("negative row count") << record(QStringLiteral("-1"), QStringLiteral("0"), digest) << false;
    QTest::newRow("fractional row count") << record(QStringLiteral("2.5"), QStringLiteral("0"), digest) << false;
    QTest::newRow("photos -1") << record(QStringLiteral("3"), QStringLiteral("-1"), digest) << false;
    QTest::newRow("huge photo count") << record(QStringLiteral("3"), QStringLiteral("1e12"), digest) << false;
    // The digits are right but the JSON type is not: a count in quotes is refused rather than
    // converted.
    QTest::newRow("row count as text") << record(QStringLiteral("\"3\""), QStringLiteral("0"), digest) << false;
    QTest::newRow("digest not hex") << record(QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("zz")) << false;
}

void TestPackageProof::damagedRecordIsRefused()
{
    QFETCH(QString, record);
    QFETCH(bool, accepted);
    const std::optional<PackageManifest> manifest = PackageManifest::fromStoredText(record);
    // Refusal shows as an empty optional, so a damaged record yields no manifest instead of a
    // partly filled one.
    QCOMPARE(manifest.has_value(), accepted);
    if (accepted) {
        QCOMPARE(manifest->csvRows.value(QStringLiteral("XX8.csv")), 3);
        QCOMPARE(manifest->photoCount, 0);
    }
}

void TestPackageProof::readsEntriesOfABigPackageOnManyThreads_data()
{
    QTest::addColumn<QStringList>("zipArguments");
    QTest::addColumn<QByteArray>("damage"); // where a byte of the plain archive is flipped
    QTest::addColumn<QString>("problem");

    QTest::newRow("deflated, intact") << QStringList() << QByteArray() << QString();
    // The first place of this name is the entry's local header. The directory at the end of the
    // archive keeps the right name, so the two disagree, and this is reported as a fault of the
    // structure.
    QTest::newRow("stored, a photo's name damaged") << QStringList{QStringLiteral("-mx0")} << QByteArray("PIC/3_150.jpg")
                                             << QStringLiteral("ZIP 结构有误：大小或结构与目录不一致");
    // The middle of the needle is a digit in row 170000, far behind the start of the file, so the
    // checksum is right only if the whole entry is read in order.
    QTest::newRow("stored, deep inside a big file") << QStringList{QStringLiteral("-mx0")}
                                                    << QByteArray("\"170000\",")
                                                    << QStringLiteral("DATA/XX1.csv：CRC-32 校验不符，文件已损坏，请发送方重新导出");
}

void TestPackageProof::readsEntriesOfABigPackageOnManyThreads()
{
    QFETCH(QStringList, zipArguments);
    QFETCH(QByteArray, damage);
    QFETCH(QString, problem);

    QMap<QString, QByteArray> contents = sampleContents();
    PackageManifest expected;
    QList<QByteArray> lines;
    // Digests compress poorly, so even deflated the file spans many chunks.
    for (int i = 0; i < 200000; ++i)
        lines << "\"" + QByteArray::number(i) + "\",\"" +
                     QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex() + "\",3";
    contents.insert(QStringLiteral("DATA/XX1.csv"), csv(QStringLiteral("XX1.csv"), lines));
    expected.csvRows.insert(QStringLiteral("XX1.csv"), lines.size());
    expected.csvRows.insert(QStringLiteral("XX8.csv"), 3);
    expected.csvRows.insert(QStringLiteral("XX16.csv"), 1);
    // The sizes run from 1000 to 1299 bytes, so the entries differ in length. With the sample
    // photo there are 301.
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("3_%1.jpg").arg(i);
        contents.insert(QStringLiteral("PIC/") + name, QByteArray(1000 + i, char(i)));
        expected.photos << name;
    }
    expected.photos << Photo;
    const QString he = build(m_dir.filePath(QStringLiteral("big")), contents, zipArguments);
    QVERIFY(!he.isEmpty());
    if (!damage.isEmpty())
        QVERIFY(damageArchive(he, damage));

    // Both runs have to meet the same expectations, so the number of threads must not influence
    // what is found.
    for (int threads : {1, 4}) {
        PackageProofOptions options;
        options.expected = &expected;
        options.threads = threads;
        const PackageReport report = provePackage(he, Key, options);
        if (problem.isEmpty()) {
            QVERIFY2(report.ok(), qPrintable(report.problems.join(QLatin1Char('\n'))));
            QCOMPARE(report.photos.size(), 301);
            QCOMPARE(report.files.first().rows, 200000);
        } else {
            // The whole list is compared: exactly one problem with this text, also when several
            // threads read at once.
            QCOMPARE(report.problems, QStringList{problem});
        }
    }
    // The package is large and each row builds its own under the same name, so it is not kept.
    QFile::remove(he);
}

QTEST_GUILESS_MAIN(TestPackageProof)
#include "tst_packageproof.moc"
