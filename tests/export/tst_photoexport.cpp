/*
 * Tests photo scaling from the bare size calculation up to a whole export. resizePhotoSize is
 * checked with plain numbers, ResizePhoto by reading the JPEG markers it produces, and
 * ExportPhotos by filling t_jbqk and listing the PIC folder afterwards. The export tests with a
 * threads column run with one thread and with four and expect the same files, counts and errors
 * from both. Tests that need a database open the fixture themselves, and cleanup closes it after
 * each data row.
 */
#include "export/PhotoExport.h"

#include "export/package/FileSet.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives a picture with real colour in it: red at the upper left, white at the upper right and blue
// below.
QImage colourImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // Painted last, so it covers the lower half of the red area.
    painter.fillRect(0, size.height() / 2, size.width(), size.height() / 2, Qt::blue);
    return image;
}

// The format is passed explicitly and the file extension has no say, which lets tests write a PNG
// named .jpg or a JPEG without an extension.
bool saveAs(const QImage &image, const QString &path, const char *format)
{
    return image.save(path, format, 90);
}

// The segment after the first marker of the given type, or empty.
QByteArray segment(const QByteArray &jpeg, uchar marker)
{
    // Starts behind the two-byte start marker. The bound keeps the marker and its length, four
    // bytes together, inside the data.
    for (qsizetype i = 2; i + 4 <= jpeg.size();) {
        // Where no marker follows, as in the coded picture data after the scan header, the search
        // ends with an empty result.
        if (uchar(jpeg.at(i)) != 0xFF)
            return {};
        const uchar type = uchar(jpeg.at(i + 1));
        // The length is big-endian and counts its own two bytes but not the marker. A length of 67
        // therefore means 65 bytes of content, and the next marker lies 69 bytes on.
        const int length = (uchar(jpeg.at(i + 2)) << 8) | uchar(jpeg.at(i + 3));
        if (type == marker)
            return jpeg.mid(i + 4, length - 2);
        i += 2 + length;
    }
    return {};
}

} // namespace

// QObject has to be the first base class, because moc requires it.
class TestPhotoExport : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void cleanup();
    void sizes_data();
    void sizes();
    void resizedJpeg_data();
    void resizedJpeg();
    void unreadableSource_data();
    void unreadableSource();
    void exportRows_data();
    void exportRows();
    void copiedInstallationExportsItsPhotos();
    void unreadableStopsExport_data();
    void unreadableStopsExport();
};

// Qt Test calls this after every data row, even a failed one, and also after tests that never
// opened the fixture.
void TestPhotoExport::cleanup()
{
    closeFixture();
}

void TestPhotoExport::sizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    // The limits are 240 wide and 320 high, and the smaller factor wins. Here 240/320 = 0.75 is
    // below 320/400 = 0.8, so the height becomes 400 × 0.75 = 300.
    QTest::newRow("stored photo") << QSize(320, 400) << QSize(240, 300);
    QTest::newRow("exact fit") << QSize(480, 640) << QSize(240, 320);
    QTest::newRow("landscape") << QSize(640, 480) << QSize(240, 180);
    // Small pictures are enlarged as well: the factor is 2.4, limited by the width.
    QTest::newRow("small square grows") << QSize(100, 100) << QSize(240, 240);
    QTest::newRow("big square") << QSize(1000, 1000) << QSize(240, 240);
    // Halves go to the even neighbour. 5 × 320/640 = 2.5 gives 2, while 7 × 320/640 = 3.5 gives 4
    // in the next row; rounding halves up would give 3 and 4.
    QTest::newRow("2.5 rounds to 2") << QSize(5, 640) << QSize(2, 320);
    QTest::newRow("3.5 rounds to 4") << QSize(7, 640) << QSize(4, 320);
    QTest::newRow("height 2.5 rounds to 2") << QSize(480, 5) << QSize(240, 2);
    QTest::newRow("height 3.5 rounds to 4") << QSize(480, 7) << QSize(240, 4);
    // 1 × 320/10000 is 0.032 and would round to 0, so a side is raised to at least one pixel.
    QTest::newRow("a sliver keeps one pixel") << QSize(1, 10000) << QSize(1, 320);
    // The expected value is the invalid QSize of -1 by -1, not 0 by 0.
    QTest::newRow("empty") << QSize(0, 0) << QSize();
}

void TestPhotoExport::sizes()
{
    QFETCH(QSize, source);
    QTEST(resizePhotoSize(source), "target");
}

void TestPhotoExport::resizedJpeg_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<QSize>("target");
    QTest::newRow("stored photo") << QSize(320, 400) << false << QSize(240, 300);
    QTest::newRow("grey source") << QSize(100, 50) << true << QSize(240, 120);
}

void TestPhotoExport::resizedJpeg()
{
    QFETCH(QSize, source);
    QFETCH(bool, grey);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    // A grey image is saved as a JPEG with a single component, yet the checks below still demand
    // three in the result.
    QImage image = colourImage(source);
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(saveAs(image, path, "JPG"));

    QString error;
    const QByteArray jpeg = ResizePhoto(path, &error);
    QVERIFY2(!jpeg.isEmpty(), qPrintable(error));
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    // Compared with the function as well as with the literal size, so ResizePhoto cannot drift
    // away from the rule tested in sizes.
    QCOMPARE(reader.size(), resizePhotoSize(source));
    QTEST(reader.size(), "target");

    // Baseline, three colour components, and quality 100: every quantizer is 1.
    const QByteArray frame = segment(jpeg, 0xC0);
    QVERIFY(!frame.isEmpty());
    // One byte of precision and two each for height and width come first, so the component count
    // is at index 5.
    QCOMPARE(int(uchar(frame.at(5))), 3);
    const QByteArray tables = segment(jpeg, 0xDB);
    // One byte describes the table and 64 one-byte values follow, hence 65 bytes and the indexes 1
    // to 64. The segment may be longer when it carries further tables.
    QVERIFY(tables.size() >= 65);
    for (int i = 1; i <= 64; ++i)
        QCOMPARE(int(uchar(tables.at(i))), 1);
}

void TestPhotoExport::unreadableSource_data()
{
    QTest::addColumn<QByteArray>("format"); // empty: not an image at all
    QTest::newRow("text file") << QByteArray();
    QTest::newRow("PNG named .jpg") << QByteArray("PNG");
    // No branch of the test handles "none", so no file is written.
    QTest::newRow("missing file") << QByteArray("none");
}

void TestPhotoExport::unreadableSource()
{
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.jpg"));
    if (format.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a photo") > 0);
    } else if (format == "PNG") {
        // A valid picture of the wrong kind: the content must be JPEG, whatever the name says.
        QVERIFY(saveAs(colourImage(QSize(20, 20)), path, "PNG"));
    }
    QString error;
    QVERIFY(ResizePhoto(path, &error).isEmpty());
    // The message has to contain the path, so that the user can tell which photo to replace.
    QVERIFY2(error.contains(path), qPrintable(error));
}

void TestPhotoExport::exportRows_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("four threads") << 4;
}

void TestPhotoExport::exportRows()
{
    QFETCH(int, threads);
    QVERIFY(openFixture());
    const QString photos = m_dir->filePath(QStringLiteral("Photo"));
    const QString package = m_dir->filePath(QStringLiteral("20260305143007"));
    QVERIFY(QDir().mkpath(photos));
    QVERIFY(QDir().mkpath(package + QStringLiteral("/PIC")));
    const QString jpg = photos + QStringLiteral("/a.jpg");
    const QString upper = photos + QStringLiteral("/b.JPG");
    const QString bare = photos + QStringLiteral("/c");
    // All three files hold the same JPEG data, so differences in the result come from their names.
    for (const QString &path : {jpg, upper, bare})
        QVERIFY(saveAs(colourImage(QSize(320, 400)), path, "JPG"));

    // The category is a QVariant because one row must store a null in RCLX.
    struct Row {
        int ryid;
        const char *idCard;
        QVariant rclx;
        QString photo;
        int zt;
    };
    // Rows 1, 2, 3, 7 and 8 are exported and the other six are left out, each for its own reason.
    // Output names are built from category, identity number and the extension of the stored photo.
    const Row rows[] = {
        {1, "N1", 3, jpg, 1},
        {2, "N2", 1, jpg, 1},                                       // same identity number in two
        {3, "N2", 3, jpg, 1},                                       // categories: two pictures
        {4, "GONE", 3, photos + QStringLiteral("/deleted.jpg"), 1}, // silently skipped
        {5, "NOCAT", QVariant(), jpg, 1},                           // no category: skipped
        {6, "../../escape", 3, jpg, 1},                             // would leave PIC: skipped, logged
        {7, "UP", 3, upper, 1},                                     // extension kept as it is
        {8, "BARE", 3, bare, 1},                                    // no extension at all
        {9, "SHORT", 3, QStringLiteral("x"), 1},                    // not a photo path
        {10, "UNTICKED", 3, jpg, 0},                                // not selected
        {11, "OUTSIDE", 7, jpg, 1},                                 // outside the scope
    };
    for (const Row &row : rows) {
        QVERIFY(
            m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX, ZPWJ, ZT) values (?, ?, ?, ?, ?)"),
                             {row.ryid, QString::fromLatin1(row.idCard), row.rclx, row.photo, row.zt}));
    }

    QStringList log;
    // The scope admits categories 1 and 3, which leaves out the row with category 7.
    const PhotoExportResult result = ExportPhotos(
        *m_store, PersonFilter(exportFilter(false, QStringLiteral("(1,3)"))), package,
        [&](const QString &line) { log << line; }, threads);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.written, 5);
    const QString pic = package + QStringLiteral("/PIC");
    // Hidden files are listed too, so leftovers of an unfinished write would show up here.
    QCOMPARE(QDir(pic).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("1_N2.jpg"), QStringLiteral("3_BARE"), QStringLiteral("3_N1.jpg"),
                          QStringLiteral("3_N2.jpg"), QStringLiteral("3_UP.JPG")}));
    // Of all the skipped rows, the one with the unusable name alone is logged. A missing photo or
    // category passes without a line.
    QCOMPARE(log.size(), 1);
    QVERIFY(log.at(0).contains(QStringLiteral("3_../../escape.jpg")));
    // These two checks cover both folders above PIC, where a file with the climbing name could
    // have ended up.
    QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("escape*")}, QDir::Files).isEmpty());
    QVERIFY(QDir(package).entryList({QStringLiteral("escape*")}, QDir::Files).isEmpty());

    QImageReader reader(pic + QStringLiteral("/3_UP.JPG"), "jpeg");
    QCOMPARE(reader.size(), QSize(240, 300));
    // The mask 0x0077 takes in read, write and execute for the group and for others; none of them
    // may be set.
    QCOMPARE(QFile::permissions(pic + QStringLiteral("/3_N1.jpg")) & 0x0077, QFileDevice::Permissions());
}

void TestPhotoExport::unreadableStopsExport_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("badRow"); // from 1
    QTest::newRow("one at a time") << 1 << 4 << 2;
    QTest::newRow("four threads") << 4 << 4 << 2;
    // More rows than the scalers are given ahead: the failure is met while later ones are scaled.
    QTest::newRow("four threads, many rows") << 4 << 150 << 70;
}

void TestPhotoExport::unreadableStopsExport()
{
    QFETCH(int, threads);
    QFETCH(int, rows);
    QFETCH(int, badRow);
    QVERIFY(openFixture());
    const QString good = m_dir->filePath(QStringLiteral("good.jpg"));
    const QString bad = m_dir->filePath(QStringLiteral("bad.jpg"));
    QVERIFY(saveAs(colourImage(QSize(64, 64)), good, "JPG"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("garbage") > 0);
    // Closing writes the bytes out, so the export reads the garbage and not an empty file.
    file.close();
    const QString package = m_dir->filePath(QStringLiteral("pkg"));
    QVERIFY(QDir().mkpath(package + QStringLiteral("/PIC")));
    QStringList before;
    for (int i = 1; i <= rows; ++i) {
        // Numbers are padded to three digits so that name order equals row order: P002 sorts
        // before P010. The directory listing below can then be compared directly.
        QVERIFY(
            m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX, ZPWJ, ZT) values (?, ?, 1, ?, 1)"),
                             {i, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), i == badRow ? bad : good}));
        if (i < badRow)
            before << QStringLiteral("1_P%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    }
    const PhotoExportResult result =
        ExportPhotos(*m_store, PersonFilter(exportFilter(false, QStringLiteral("(1)"))), package, {}, threads);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(bad), qPrintable(result.error));
    // With the bad photo in row 70, exactly 69 count as written, even if other threads have
    // already scaled later ones.
    QCOMPARE(result.written, badRow - 1);
    // As if done in row order: the photos after the failure are not there.
    QCOMPARE(QDir(package + QStringLiteral("/PIC")).entryList(QDir::Files | QDir::Hidden), before);

    // A filter the store cannot run is an error too, never an empty success.
    const PhotoExportResult broken = ExportPhotos(*m_store, QStringLiteral(" where nothere=1"), package, {}, threads);
    QVERIFY(!broken.ok);
    QVERIFY(!broken.error.isEmpty());
}

void TestPhotoExport::copiedInstallationExportsItsPhotos()
{
    // An installation with a photo stored under its absolute path, copied whole elsewhere and
    // the original removed, as when an office moves to a new computer.
    QTemporaryDir root;
    const QString old = root.filePath(QStringLiteral("old"));
    const QString copy = root.filePath(QStringLiteral("copy"));
    const QString stored = old + QStringLiteral("/Photo/110101_张三_3.jpg");
    {
        // The inner scope closes the store before its file is copied and the old folder is
        // deleted.
        std::unique_ptr<Store> store = makeTestStore(old);
        QVERIFY(store);
        QVERIFY(QDir().mkpath(old + QStringLiteral("/Photo")));
        QVERIFY(saveAs(colourImage(QSize(320, 400)), stored, "JPG"));
        // The absolute path goes into the row, and it stops being valid once the old folder is
        // gone.
        QVERIFY(store->ExecSql(
            QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX, ZPWJ, ZT) values (1, '110101', 3, ?, 1)"), {stored}));
        // A Windows path of the same file name resolves alike.
        QVERIFY(store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, RCLX, ZPWJ, ZT) values "
                                              "(2, '110102', 3, 'C:\\XXCJ\\Photo\\110101_张三_3.jpg', 1)")));
    }
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/Photo")));
    QVERIFY(QFile::copy(old + QStringLiteral("/LocalRes.dll"), copy + QStringLiteral("/LocalRes.dll")));
    QVERIFY(QFile::copy(stored, copy + QStringLiteral("/Photo/110101_张三_3.jpg")));
    // With the original removed, a picture in the package can come from nowhere but the copy.
    QVERIFY(QDir(old).removeRecursively());

    std::unique_ptr<Store> store = Store::open(copy + QStringLiteral("/LocalRes.dll"), QStringLiteral("Test_Key_1234"));
    QVERIFY(store);
    const QString package = root.filePath(QStringLiteral("pkg"));
    QVERIFY(QDir().mkpath(package + QStringLiteral("/PIC")));
    const QString filter = PersonFilter(exportFilter(false, QStringLiteral("(3)")));
    // The last argument names the installation folder. Neither stored path exists any more, so the
    // photo is found by its file name in the Photo folder there.
    const PhotoExportResult result = ExportPhotos(*store, filter, package, {}, 1, copy);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Both rows share one photo file but have different identity numbers, so two pictures result.
    QCOMPARE(QDir(package + QStringLiteral("/PIC")).entryList(QDir::Files),
             (QStringList{QStringLiteral("3_110101.jpg"), QStringLiteral("3_110102.jpg")}));
    // The stored value stays as peers know it.
    QCOMPARE(store->SqlScalar(QStringLiteral("select ZPWJ from t_jbqk where RYID=1")), stored);
}

// Painting into a QImage needs no window system as long as no text is drawn, so a main without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestPhotoExport)
#include "tst_photoexport.moc"
