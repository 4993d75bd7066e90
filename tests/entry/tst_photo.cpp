/*
 * Follows a person's photo from the chosen picture to a stretched JPEG in the Photo folder of the
 * application directory, then into the PhotoBox widget and out again by Backspace. The free
 * functions are tested on files alone, while the widget tests use ScriptedPrompt to answer the
 * file dialog and record what was shown. init() builds a new temporary tree, source picture and
 * context for each test function and data row, so no files carry over. Refusals are checked on
 * disk as well as by return value, since a refused call must leave no trace.
 */
#include "entry/Photo.h"

#include "shell/AppContext.h"
#include "tests/support/ScriptedPrompt.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed so that expected file names can be written out as number_name_code.jpg. At namespace scope
// they can also be returned by lambdas that capture nothing.
const QString kNumber = QStringLiteral("110101199003071234");
const QString kName = QStringLiteral("张三");

// 640 x 480, top-left quadrant red, the rest blue.
QImage quadrants()
{
    // The source is wider than high while the stored photo is 320 x 400, so keeping the
    // proportions and stretching give different results.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixelColor(x, y, Qt::red);
    return image;
}

bool writeImage(const QImage &image, const QString &path, const char *format)
{
    // The format is named explicitly, so the content does not depend on the suffix of the path.
    QImageWriter writer(path, format);
    return writer.write(image);
}

// Lists paths relative to the folder. Hidden and system entries are included so that a leftover
// temporary file shows up, and the result is sorted because QDirIterator promises no order. A
// missing folder gives an empty list.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The first three entries of the first quantisation table of a baseline JPEG.
QList<int> firstQuantEntries(const QByteArray &jpeg)
{
    // FF DB starts a quantisation table segment. Two length bytes and one byte for precision and
    // table number follow, so the entries begin at offset 5. The last byte read is at + 7, hence
    // the check that at + 8 does not pass the end.
    const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (at < 0 || at + 8 > jpeg.size())
        return {};
    // char may be signed; without quint8 an entry above 127 could come out negative.
    const auto byte = [&](qsizetype i) { return int(quint8(jpeg.at(i))); };
    // For quality 90 the IJG code computes (16 * 20 + 50) / 100 = 3 in integer division, and
    // likewise 270 / 100 = 2 and 290 / 100 = 2 for the entries 11 and 12.
    return {byte(at + 5), byte(at + 6), byte(at + 7)};
}

// JPEG is lossy, so colours are compared with wide limits instead of exact values. The same goes
// for isBluish().
bool isReddish(const QColor &c)
{
    return c.red() > 200 && c.blue() < 60;
}
bool isBluish(const QColor &c)
{
    return c.blue() > 200 && c.red() < 60;
}

} // namespace

class TestPhoto : public QObject {
    Q_OBJECT
private slots:
    void init();
    void storesStretchedJpeg();
    void replacesAndLeavesNoTemporaries();
    void impossibleNamesWriteNothing_data();
    void impossibleNamesWriteNothing();
    void undecodableSourceWritesNothing_data();
    void undecodableSourceWritesNothing();
    void linkAtTargetIsReplacedNotFollowed();
    void deleteOnlyInsidePhotoFolder();
    void buttonChecksBeforeDialog();
    void buttonAttachesAndShows();
    void pathTooLongForBoxIsRefused();
    void backspaceDeletesOtherKeysIgnored();
    void backspaceLeavesForeignFile();
    void loadShowsOnlyDecodablePictures();
    void movedInstallationFindsItsPhotos();

private:
    // Held by pointer because a QTemporaryDir cannot be assigned; replacing it in init() deletes
    // the previous tree.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_appDir;
    QString m_source;
    ScriptedPrompt m_prompt;
    AppContext m_ctx;
};

void TestPhoto::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_appDir = m_tmp->filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(m_appDir));
    // The source lies beside the application folder, not in it. Listings of m_appDir then show
    // only what the tested code wrote, and the source can serve as a file outside the Photo
    // folder.
    m_source = m_tmp->filePath(QStringLiteral("src/pic.jpg"));
    QVERIFY(QDir().mkpath(m_tmp->filePath(QStringLiteral("src"))));
    QVERIFY(writeImage(quadrants(), m_source, "jpeg"));
    // The prompt outlives the single test, so both its record and any file answers left unused are
    // emptied.
    m_prompt.clear();
    m_prompt.fileAnswers.clear();
    // One test points AppDir elsewhere, so the context is rebuilt from scratch.
    m_ctx = AppContext();
    m_ctx.AppDir = m_appDir;
    m_ctx.prompt = &m_prompt;
}

void TestPhoto::storesStretchedJpeg()
{
    const QString path = StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("3"));
    QCOMPARE(path, m_appDir + QStringLiteral("/Photo/110101199003071234_张三_3.jpg"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    // QImageReader opens the buffer itself, and format() tells what the bytes are, whatever the
    // file is called.
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage stored = reader.read();
    QCOMPARE(stored.size(), QSize(320, 400));
    // IJG tables at quality 90 are the standard ones scaled by 20%: 16, 11, 12 -> 3, 2, 2.
    QCOMPARE(firstQuantEntries(bytes), (QList<int>{3, 2, 2}));

    // Stretched, not cropped or letterboxed: the corners keep the source's corners.
    QVERIFY(isReddish(stored.pixelColor(4, 4)));
    // The red quadrant ended at (320, 240). Halving x and scaling y by 400 / 480 moves that corner
    // to (160, 200), so this point lies just inside it, and x = 170 and y = 210 lie just outside.
    QVERIFY(isReddish(stored.pixelColor(150, 190)));
    QVERIFY(isBluish(stored.pixelColor(170, 4)));
    QVERIFY(isBluish(stored.pixelColor(4, 210)));
    QVERIFY(isBluish(stored.pixelColor(315, 395)));

    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The mask gives a non-zero value if even one of the four bits is set, so group and others
    // must have neither read nor write access.
    QVERIFY(!(file.permissions() & others));
}

void TestPhoto::replacesAndLeavesNoTemporaries()
{
    const QString first = StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("1"));
    QVERIFY(!first.isEmpty());
    QImage green(100, 100, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString other = m_tmp->filePath(QStringLiteral("src/green.jpeg"));
    QVERIFY(writeImage(green, other, "jpeg"));
    // The same number, name and code give the same path, so the second picture takes the place of
    // the first. The .jpeg suffix of the source does not carry over to the target.
    QCOMPARE(StorePhoto(m_appDir, other, kNumber, kName, QStringLiteral("1")), first);

    // The exact list rules out both a second photo and a temporary file left behind by either
    // write.
    QCOMPARE(filesUnder(m_appDir), QStringList{QStringLiteral("Photo/110101199003071234_张三_1.jpg")});
    const QImage stored(first);
    // A small square source is enlarged to the same fixed size.
    QCOMPARE(stored.size(), QSize(320, 400));
    QVERIFY(stored.pixelColor(160, 200).green() > 200);
}

void TestPhoto::impossibleNamesWriteNothing_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("slash in name") << kNumber << QStringLiteral("张/三");
    QTest::newRow("climbing number") << QStringLiteral("../../escape") << kName;
    // The NUL is added as a QChar so that the string really contains it and continues after it.
    QTest::newRow("NUL in name") << kNumber << (QStringLiteral("张") + QChar(0) + QStringLiteral("三"));
    // 100 characters of three UTF-8 bytes each make 300 bytes, more than the 255 that common Linux
    // file systems allow for a name.
    QTest::newRow("name too long") << kNumber << QString(100, QChar(0x5F20));
}

void TestPhoto::impossibleNamesWriteNothing()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    // Lists the whole temporary tree, not just the application folder: from app/Photo,
    // "../../escape" would land next to app.
    const QStringList before = filesUnder(m_tmp->path());
    QVERIFY(StorePhoto(m_appDir, m_source, number, name, QStringLiteral("2")).isEmpty());
    QVERIFY(photoFilePath(m_appDir, number, name, QStringLiteral("2")).isEmpty());
    QCOMPARE(filesUnder(m_tmp->path()), before);

    // Through the button: silent, the box keeps what it had.
    PhotoBox box(m_ctx);
    box.setCategoryCode(QStringLiteral("2"));
    box.setPersonSource([&] { return number; }, [&] { return name; });
    // A value that differs from the empty string shows that a refused photo leaves the box
    // unchanged instead of clearing it.
    box.loadZPWJ(QStringLiteral("/previous.jpg"));
    m_prompt.fileAnswers.enqueue(m_source);
    box.btnPicClick();
    QCOMPARE(m_prompt.texts(), QStringList());
    QCOMPARE(box.ZPWJ(), QStringLiteral("/previous.jpg"));
    QCOMPARE(filesUnder(m_tmp->path()), before);
}

void TestPhoto::undecodableSourceWritesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("garbage") << QByteArray("this is not a picture");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the data contains a NUL, at which the one-argument constructor
    // would stop.
    QTest::newRow("truncated jpeg") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // This is a complete picture that can be decoded, so the row shows that decoding alone is not
    // enough for a source named .jpg.
    quadrants().save(&buffer, "PNG");
    QTest::newRow("png named .jpg") << png;
}

void TestPhoto::undecodableSourceWritesNothing()
{
    QFETCH(QByteArray, content);
    const QString bad = m_tmp->filePath(QStringLiteral("src/bad.jpg"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content, so StorePhoto() reads the complete file.
    file.close();
    QVERIFY(StorePhoto(m_appDir, bad, kNumber, kName, QStringLiteral("5")).isEmpty());
    QVERIFY(StorePhoto(m_appDir, m_tmp->filePath(QStringLiteral("missing.jpg")), kNumber, kName, QStringLiteral("5"))
                .isEmpty());
    QCOMPARE(filesUnder(m_appDir), QStringList());
}

void TestPhoto::linkAtTargetIsReplacedNotFollowed()
{
    const QString outside = m_tmp->filePath(QStringLiteral("outside.txt"));
    QFile out(outside);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("keep");
    out.close();
    // The folder is made by hand so that a link can wait at the target path before anything has
    // been stored.
    QVERIFY(QDir(m_appDir).mkdir(QStringLiteral("Photo")));
    const QString target = photoFilePath(m_appDir, kNumber, kName, QStringLiteral("4"));
    QVERIFY(QFile::link(outside, target));

    // Writing through the link would overwrite outside.txt. The link itself has to be replaced by
    // a regular file, and the text outside must still read "keep".
    QCOMPARE(StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("4")), target);
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(QImage(target).size(), QSize(320, 400));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray("keep"));
}

void TestPhoto::deleteOnlyInsidePhotoFolder()
{
    const QString inside = StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("6"));
    QVERIFY(!inside.isEmpty());
    const QString sub = m_appDir + QStringLiteral("/Photo/sub");
    QVERIFY(QDir().mkpath(sub));
    QVERIFY(QFile::copy(m_source, sub + QStringLiteral("/x.jpg")));

    QVERIFY(!deletePhotoFile(m_appDir, m_source));
    // This begins with the Photo folder but resolves to m_source: one step up reaches app, the
    // next the temporary folder. Comparing the start of the string would not be enough.
    QVERIFY(!deletePhotoFile(m_appDir, m_appDir + QStringLiteral("/Photo/../../src/pic.jpg")));
    // Files in a subfolder of Photo are refused as well, and so are a relative path and an empty
    // one below.
    QVERIFY(!deletePhotoFile(m_appDir, sub + QStringLiteral("/x.jpg")));
    QVERIFY(!deletePhotoFile(m_appDir, QStringLiteral("Photo/") + QFileInfo(inside).fileName()));
    QVERIFY(!deletePhotoFile(m_appDir, QString()));
    QVERIFY(QFile::exists(m_source));
    QVERIFY(QFile::exists(sub + QStringLiteral("/x.jpg")));

    // A doubled slash still names a file directly in the folder, so the path is accepted after
    // normalising.
    QVERIFY(deletePhotoFile(m_appDir, m_appDir + QStringLiteral("/Photo//") + QFileInfo(inside).fileName()));
    QVERIFY(!QFile::exists(inside));
    // The file is gone by now, and deleting a missing file reports false.
    QVERIFY(!deletePhotoFile(m_appDir, inside));
}

void TestPhoto::buttonChecksBeforeDialog()
{
    PhotoBox box(m_ctx);
    QString number;
    QString name = kName;
    // The lambdas capture by reference and the box asks them at each click, so the test can change
    // number and name in between.
    box.setPersonSource([&] { return number; }, [&] { return name; });
    m_prompt.fileAnswers.enqueue(m_source);

    box.btnPicClick();
    // A single entry of kind "hint" shows that the file dialog was not opened, although an answer
    // was waiting for it.
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.at(0).kind, QStringLiteral("hint"));
    QCOMPARE(m_prompt.shown.at(0).text, QStringLiteral("请输入身份证号码!"));

    number = kNumber;
    name.clear();
    m_prompt.clear();
    box.btnPicClick();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.at(0).kind, QStringLiteral("hint"));
    QCOMPARE(m_prompt.shown.at(0).text, QStringLiteral("请输入姓名"));
    QVERIFY(box.ZPWJ().isEmpty());
    // Not even the empty folder may be created by a refused attempt.
    QVERIFY(!QFileInfo::exists(photoFolder(m_appDir)));

    // Cancelling the dialog changes nothing.
    name = kName;
    m_prompt.clear();
    // With no answer queued, the prompt acts like a dialog that was cancelled.
    m_prompt.fileAnswers.clear();
    box.btnPicClick();
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown.at(0).kind, QStringLiteral("openFile"));
    QVERIFY(box.ZPWJ().isEmpty());
    QVERIFY(!QFileInfo::exists(photoFolder(m_appDir)));
}

void TestPhoto::buttonAttachesAndShows()
{
    PhotoBox box(m_ctx);
    box.setCategoryCode(QStringLiteral("7"));
    box.setPersonSource([] { return kNumber; }, [] { return kName; });
    // The object names are checked against the accessors, so a renamed child is noticed here.
    QCOMPARE(box.findChild<QLineEdit *>(QStringLiteral("Edit_ZPWJ")), box.editZPWJ());
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("ImageZP")), box.imageZP());
    QVERIFY(box.findChild<QWidget *>(QStringLiteral("btnPic")));

    QSignalSpy changed(&box, &PhotoBox::photoChanged);
    m_prompt.fileAnswers.enqueue(m_source);
    box.btnPicClick();
    const QString expected = m_appDir + QStringLiteral("/Photo/110101199003071234_张三_7.jpg");
    QCOMPARE(box.ZPWJ(), expected);
    QVERIFY(box.hasPicture());
    // One attachment sends one signal, and it carries the stored path.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), expected);
    QCOMPARE(m_prompt.texts(), QStringList());
}

void TestPhoto::pathTooLongForBoxIsRefused()
{
    // ZPWJ keeps the whole path: one the box would cut off is not stored at all.
    m_ctx.AppDir = m_appDir + QLatin1Char('/') + QString(60, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(m_ctx.AppDir));
    PhotoBox box(m_ctx);
    box.setMaxLength(100);
    box.setCategoryCode(QStringLiteral("4"));
    box.setPersonSource([] { return kNumber; }, [] { return kName; });
    m_prompt.fileAnswers.enqueue(m_source);
    box.btnPicClick();
    QVERIFY(box.ZPWJ().isEmpty());
    QCOMPARE(filesUnder(m_ctx.AppDir), QStringList());
    QCOMPARE(m_prompt.texts(), QStringList());

    // Only the limit changes for the second click, which shows that the length was the reason for
    // the refusal.
    box.setMaxLength(200);
    m_prompt.fileAnswers.enqueue(m_source);
    box.btnPicClick();
    QVERIFY(box.ZPWJ().endsWith(QStringLiteral("_4.jpg")));
}

void TestPhoto::backspaceDeletesOtherKeysIgnored()
{
    PhotoBox box(m_ctx);
    box.setCategoryCode(QStringLiteral("1"));
    box.setPersonSource([] { return kNumber; }, [] { return kName; });
    m_prompt.fileAnswers.enqueue(m_source);
    box.btnPicClick();
    const QString path = box.ZPWJ();
    QVERIFY(QFile::exists(path));

    // Typed characters and Delete must not alter the path, or the text would no longer name the
    // stored file.
    QTest::keyClicks(box.editZPWJ(), QStringLiteral("abc1"));
    QTest::keyClick(box.editZPWJ(), Qt::Key_Delete);
    QCOMPARE(box.ZPWJ(), path);
    QVERIFY(QFile::exists(path));

    // Created after the attachment, so the spy counts only the signal sent by Backspace.
    QSignalSpy changed(&box, &PhotoBox::photoChanged);
    QTest::keyClick(box.editZPWJ(), Qt::Key_Backspace);
    QVERIFY(!QFile::exists(path));
    QVERIFY(box.ZPWJ().isEmpty());
    QVERIFY(!box.hasPicture());
    QCOMPARE(changed.size(), 1);

    // Again on the empty box: nothing to delete, nothing breaks.
    QTest::keyClick(box.editZPWJ(), Qt::Key_Backspace);
    QVERIFY(box.ZPWJ().isEmpty());
}

void TestPhoto::backspaceLeavesForeignFile()
{
    PhotoBox box(m_ctx);
    // A picture outside the Photo folder may be shown, but Backspace then only empties the box and
    // keeps the file.
    box.loadZPWJ(m_source);
    QVERIFY(box.hasPicture());
    QTest::keyClick(box.editZPWJ(), Qt::Key_Backspace);
    QVERIFY(box.ZPWJ().isEmpty());
    QVERIFY(!box.hasPicture());
    QVERIFY(QFile::exists(m_source));

    box.loadZPWJ(m_source);
    // The direct call keeps to the same limit as the key.
    box.deletePhotoFile();
    QVERIFY(QFile::exists(m_source));
}

void TestPhoto::movedInstallationFindsItsPhotos()
{
    // ZPWJ still names the folder the installation was copied from, which is gone.
    const QString stored = StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("9"));
    const QString fileName = QFileInfo(stored).fileName();
    const QString elsewhere = m_tmp->filePath(QStringLiteral("old/Photo/")) + fileName;
    PhotoBox box(m_ctx);
    box.loadZPWJ(elsewhere);
    // The text stays as it was loaded, even though the picture shown comes from this
    // installation's own Photo folder.
    QCOMPARE(box.ZPWJ(), elsewhere);
    QVERIFY(box.hasPicture());
    // The file name has to be cut off at backslashes too, also on systems where they are not path
    // separators.
    box.loadZPWJ(QStringLiteral("D:\\信息采集\\Photo\\") + fileName);
    QVERIFY(box.hasPicture());
    // The search goes by file name, so a name that is not in the Photo folder shows no picture.
    box.loadZPWJ(m_tmp->filePath(QStringLiteral("old/Photo/someone_else.jpg")));
    QVERIFY(!box.hasPicture());

    // Backspace removes this installation's file, the one shown.
    box.loadZPWJ(elsewhere);
    QTest::keyClick(box.editZPWJ(), Qt::Key_Backspace);
    QVERIFY(!QFile::exists(stored));
}

void TestPhoto::loadShowsOnlyDecodablePictures()
{
    const QString stored = StorePhoto(m_appDir, m_source, kNumber, kName, QStringLiteral("9"));
    PhotoBox box(m_ctx);
    // Spaces around the path are trimmed before it is shown and used.
    box.loadZPWJ(QStringLiteral("  ") + stored + QStringLiteral(" "));
    QCOMPARE(box.ZPWJ(), stored);
    QVERIFY(box.hasPicture());

    const QString broken = photoFolder(m_appDir) + QStringLiteral("/broken.jpg");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content starts with the two bytes that open a JPEG, so looking at the start of the file
    // is not enough to call it a picture.
    file.write("\xFF\xD8 not really");
    file.close();
    box.loadZPWJ(broken);
    // The path is kept even when there is nothing to show for it.
    QCOMPARE(box.ZPWJ(), broken);
    QVERIFY(!box.hasPicture());

    box.loadZPWJ(photoFolder(m_appDir) + QStringLiteral("/gone.jpg"));
    QVERIFY(!box.hasPicture());
    // A folder exists just as a file does, but must not count as a picture.
    box.loadZPWJ(photoFolder(m_appDir));
    QVERIFY(!box.hasPicture());

    box.loadZPWJ(stored);
    // clear() only empties the box; the file goes with deletePhotoFile(), called below on the same
    // photo.
    box.clear();
    QVERIFY(box.ZPWJ().isEmpty());
    QVERIFY(!box.hasPicture());
    QVERIFY(QFile::exists(stored));

    box.loadZPWJ(stored);
    box.deletePhotoFile();
    QVERIFY(!QFile::exists(stored));
}

QTEST_MAIN(TestPhoto)
#include "tst_photo.moc"
