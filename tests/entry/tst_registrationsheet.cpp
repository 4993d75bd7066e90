/*
 * Writes registration sheets to PDF from rows in a fixture store and reads the files back through
 * the poppler command-line tools. A test stores its persons with storePerson or insert, calls
 * write with their ids, and then checks the text, images, fonts, page count or rendered pixels of
 * the result. The fixture is opened and closed around each test, since the same ids and person
 * numbers are used again from test to test. The print date is fixed in write, so that the text and
 * the stored comparison image stay the same from day to day.
 */
#include "entry/print/PrintSheets.h"

#include "entry/CategoryCatalogue.h"
#include "entry/CategoryLayout.h"
#include "store/Store.h"
#include "tests/support/StoreFixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Comes out at the foot of the sheet as 2026-03-14. The text check and the expected image both
// hold it, so a new date means changing both.
const QDate kPrinted(2026, 3, 14);
// Has to be longer than its cell is wide: the text test expects it to wrap, and fails if it fits
// on one line.
const QString kLongUnit =
    u"北京市海淀区中关村南大街某某科技发展有限公司第三研究所信息化工程技术中心暨博士后科研工作站"_s;

// Output of a poppler tool; nothing when it fails.
std::optional<QString> runPoppler(const QString &tool, const QStringList &arguments)
{
    // waitForFinished is false both for a tool that could not start and for one still running
    // after 60 seconds. The exit code has a meaning only after a normal exit, so a crash is ruled
    // out before the code is looked at.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // A tool that succeeds without printing gives an empty string, which still counts as a result;
    // pageLooksAsExpected relies on that for pdftoppm, which writes files instead.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Turns a failed run into empty text, so that a check looking for something fails on it: pageCount
// gives -1 and a caption is not found.
QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    return runPoppler(tool, arguments).value_or(QString());
}

// The mode decides the order of the text. With -layout it follows the place on the page, so a
// wrapped value is broken up over several lines; with -raw it follows the order in which it was
// set, which keeps a wrapped value together once the blanks are gone. Pages count from 1, and 0
// reads the whole file.
QString pdfText(const QString &pdf, const QString &mode = u"-layout"_s, int page = 0)
{
    QStringList arguments = {mode, u"-enc"_s, u"UTF-8"_s};
    if (page > 0)
        arguments << u"-f"_s << QString::number(page) << u"-l"_s << QString::number(page);
    // The closing dash sends the text to standard output, where runPoppler reads it, instead of
    // into a file next to the PDF.
    return popplerOutput(u"pdftotext"_s, arguments << pdf << u"-"_s);
}

// Takes the number from the Pages line of pdfinfo. Without that line the result is -1, which fails
// a comparison with a real count as well as a check against a minimum.
int pageCount(const QString &pdf)
{
    const QString info = popplerOutput(u"pdfinfo"_s, {pdf});
    const QRegularExpressionMatch match = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The lines of a listing after its two heading lines.
QStringList listedLines(const QString &listing)
{
    // The filter keeps lines with at least one character that is not blank, which drops the empty
    // piece after the last line break. Empty output gives an empty list, as mid(2) is then past
    // the end.
    return listing.split(u'\n').mid(2).filter(QRegularExpression(u"\\S"_s));
}

// Takes out line breaks as well as spaces, so that a value wrapped over two lines is found as one
// string. A wanted text that may hold blanks itself has to go through here too.
QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(u"\\s+"_s));
}

// The first of texts missing from text in that order, or empty when all are there.
QString firstOutOfOrder(const QString &text, const QStringList &texts)
{
    // Each search starts where the last find ended, so one place in the text cannot serve two
    // entries: 曾用名 is found as the caption, and 曾用名甲 must then follow as the value. Searching from
    // 0 each time would let the value stand in for a missing caption.
    qsizetype from = 0;
    for (const QString &wanted : texts) {
        const qsizetype at = text.indexOf(wanted, from);
        if (at < 0)
            return wanted;
        from = at + wanted.size();
    }
    return {};
}

// Blurred to a quarter of its size so that font hinting and anti-aliasing do not count, only
// where ink is; the share of those pixels that differ by more than a quarter of the scale.
double differingShare(const QImage &a, const QImage &b)
{
    // Both images are brought to the size taken from a, so one pair of loops fits both even if b
    // had other dimensions. The caller rules out null images first, because they would leave no
    // pixels to divide by.
    const QSize small = a.size() / 4;
    const QImage x =
        a.convertToFormat(QImage::Format_Grayscale8).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y =
        b.convertToFormat(QImage::Format_Grayscale8).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    // Grey values run from 0 to 255, so 64 is the quarter: 255 against 200 counts as equal, 255
    // against 180 as different.
    for (int row = 0; row < small.height(); ++row)
        for (int column = 0; column < small.width(); ++column)
            if (qAbs(int(x.pixelColor(column, row).value()) - int(y.pixelColor(column, row).value())) > 64)
                ++differing;
    // The conversion comes before the division, which would otherwise be one of whole numbers and
    // give 0 for nearly any difference. With 12 of 1000 pixels differing the share is 0.012, just
    // over the limit the test sets.
    return double(differing) / (small.width() * small.height());
}

} // namespace

// The registration sheets as they come out of the PDF file, read back with poppler.
class TestRegistrationSheet : public QObject, public StoreFixture {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the tests, and init and cleanup around each test and
    // each of its data rows. A slot ending in _data supplies the rows for the test of the same
    // name.
    void initTestCase();
    void init();
    void cleanup();

    void sheetShowsEveryCaptionAndValueInOrder();
    void everyCategoryHasItsSheet_data();
    void everyCategoryHasItsSheet();
    void photoAndFontAreEmbedded();
    void longPagesRunOntoFurtherPages_data();
    void longPagesRunOntoFurtherPages();
    void batchHasOneSheetPerPerson();
    void stoppedOrFailedRunLeavesNoFile();
    void pageLooksAsExpected();

private:
    // A stored person of category 1 with a study history of studies rows, an enterprise page,
    // an achievements memo and, when withPhoto, a 320 x 400 photo.
    qint64 storePerson(qint64 id, const QString &name, int studies, bool withPhoto, const QString &memo = {});
    void insert(const QString &table, const QVariantMap &values);
    // Builds the path and creates nothing, so that a test can also use it to check that a run left
    // no file.
    QString pdfPath(const QString &name) const { return m_dir->filePath(name); }
    // The progress function may be left out. When it is given, returning false from it stops the
    // run.
    SheetRunResult write(const QList<qint64> &ids, const QString &path, const SheetProgress &progress = {});
};

// A failure here keeps the tests from running at all, so a missing tool is reported once by its
// name, instead of each test failing on empty text without saying why.
void TestRegistrationSheet::initTestCase()
{
    for (const QString &tool : {u"pdftotext"_s, u"pdfimages"_s, u"pdffonts"_s, u"pdfinfo"_s, u"pdftoppm"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QFAIL(qPrintable(tool + u" is missing (poppler-utils)"_s));
}

void TestRegistrationSheet::init()
{
    QVERIFY(openFixture());
}

void TestRegistrationSheet::cleanup()
{
    closeFixture();
}

void TestRegistrationSheet::insert(const QString &table, const QVariantMap &values)
{
    QStringList columns;
    QStringList marks;
    // A QVariantMap is walked in the order of its keys, and values() gives the same order, so each
    // question mark lines up with its column: XM and IDCARD give "IDCARD, XM" with the number
    // bound first. Table and column names go into the statement as they are; the values are bound.
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        marks << u"?"_s;
    }
    // A failing QVERIFY2 marks the test as failed but returns from this helper alone, so the
    // calling test goes on to its next line.
    QVERIFY2(
        m_store->ExecSql(u"insert into %1 (%2) values (%3)"_s.arg(table, columns.join(u", "_s), marks.join(u", "_s)),
                         values.values()),
        qPrintable(m_store->lastError()));
}

// The rows of one person share RYID, IDCARD and RCLX across all the tables filled here. The id
// passed in comes back unchanged.
qint64 TestRegistrationSheet::storePerson(qint64 id, const QString &name, int studies, bool withPhoto,
                                          const QString &memo)
{
    // The id is padded to four digits, which makes 18 characters for ids up to 9999: id 7 gives
    // 110105198001010007, the number the text test looks for.
    const QString number = u"11010519800101%1"_s.arg(id, 4, 10, QLatin1Char('0'));
    QString photo;
    if (withPhoto) {
        // Saving an image does not create folders, so Photo has to be there first. mkpath also
        // succeeds when an earlier person in the same test has already made it.
        QDir(m_dir->path()).mkpath(u"Photo"_s);
        photo = m_dir->filePath(u"Photo/%1_%2_1.jpg"_s.arg(number, name));
        // photoAndFontAreEmbedded looks for 320 by 400 in the image listing, and the shapes drawn
        // here are part of the expected page image, so a change to either means a change there.
        QImage image(320, 400, QImage::Format_RGB32);
        image.fill(QColor(200, 220, 240));
        QPainter painter(&image);
        painter.setBrush(QColor(60, 80, 120));
        painter.drawEllipse(QRect(90, 60, 140, 170));
        painter.drawRect(QRect(40, 260, 240, 140));
        // Painting has to end before the image is saved, while the painter would otherwise still
        // be active on it.
        painter.end();
        image.save(photo, "JPG", 90);
    }
    // The text test looks for these values in the order of the sheet, and they are in the expected
    // image as well, so neither can be left as it is when one of them changes. The blank in the JG
    // value is gone from the text searched there. ZPWJ is empty for a person without a photo.
    insert(u"t_jbqk"_s, {{u"RYID"_s, id},
                         {u"IDCARD"_s, number},
                         {u"RCLX"_s, 1},
                         {u"XM"_s, name},
                         {u"ZYM"_s, u"曾用名甲"_s},
                         {u"XB"_s, u"男"_s},
                         {u"CSRQ"_s, u"1980-01-01"_s},
                         {u"MZ"_s, u"汉族"_s},
                         {u"JG"_s, u"江苏省 南京市"_s},
                         {u"SZQYMC"_s, kLongUnit},
                         {u"ZW"_s, u"总经理"_s},
                         {u"CJGZRQ"_s, u"2002-07-01"_s},
                         {u"EMAIL"_s, u"zhang2002@example.cn"_s},
                         {u"ZPWJ"_s, photo}});
    // Every row has its own school name and its dates moved on by i years, so a lost row can be
    // named: i = 1 gives 1991-09-01, 1995-07-01 and 学校1. With studies at 0 the table gets no row
    // for this person.
    for (int i = 0; i < studies; ++i)
        insert(u"t_xxjl"_s, {{u"RYID"_s, id},
                             {u"IDCARD"_s, number},
                             {u"RCLX"_s, 1},
                             {u"QSRQ"_s, QDate(1990, 9, 1).addYears(i)},
                             {u"ZZRQ"_s, QDate(1994, 7, 1).addYears(i)},
                             {u"YX"_s, u"学校%1"_s.arg(i)},
                             {u"XL"_s, u"大学本科"_s},
                             {u"BIYE"_s, u"毕业"_s}});
    insert(u"t_qyjbqk"_s, {{u"RYID"_s, id},
                           {u"IDCARD"_s, number},
                           {u"RCLX"_s, 1},
                           {u"ZCZJ"_s, u"500"_s},
                           {u"JYFW"_s, u"软件开发、技术服务"_s}});
    // Without a memo no row is stored at all, rather than one with empty content.
    if (!memo.isEmpty())
        insert(u"t_yjjs"_s, {{u"RYID"_s, id}, {u"IDCARD"_s, number}, {u"RCLX"_s, 1}, {u"CONTENT"_s, memo}});
    return id;
}

SheetRunResult TestRegistrationSheet::write(const QList<qint64> &ids, const QString &path,
                                            const SheetProgress &progress)
{
    SheetPrintOptions options;
    options.printDate = kPrinted;
    return writeRegistrationSheetsPdf(*m_store, m_dir->path(), ids, path, progress, options);
}

void TestRegistrationSheet::sheetShowsEveryCaptionAndValueInOrder()
{
    storePerson(7, u"张三"_s, 2, true, u"主持完成省级重点项目三项。\n获专利两项。"_s);
    const QString pdf = pdfPath(u"one.pdf"_s);
    const SheetRunResult result = write({7}, pdf);
    QVERIFY2(result.done(), qPrintable(result.error));
    QCOMPARE(result.persons, 1);

    const QString text = pdfText(pdf);
    // Must come before the check for unwanted characters, which would pass on the empty text a
    // failed tool gives.
    QVERIFY(!text.isEmpty());
    // Searching and copying the file's text gives the characters, not radicals or tabs.
    QVERIFY(!text.contains(QRegularExpression(u"[\\x{2E80}-\\x{2FDF}\\t]"_s)));
    // Blanks aside: the text tool drops the narrow ones of the CJK font.
    const QString missing = firstOutOfOrder(QString(text).remove(u' '), {u"非公有制经济组织高层次经营管理人才信息表"_s,
                                                                         u"身份证号/护照号/"_s,
                                                                         u"110105198001010007"_s,
                                                                         u"姓名"_s,
                                                                         u"张三"_s,
                                                                         u"曾用名"_s,
                                                                         u"曾用名甲"_s,
                                                                         u"性别"_s,
                                                                         u"男"_s,
                                                                         u"出生日期"_s,
                                                                         u"1980-01-01"_s,
                                                                         u"籍贯"_s,
                                                                         u"江苏省南京市"_s,
                                                                         u"民族"_s,
                                                                         u"汉族"_s,
                                                                         u"参加工作日期"_s,
                                                                         u"2002-07-01"_s,
                                                                         u"所在企业名称"_s,
                                                                         u"职务"_s,
                                                                         u"总经理"_s,
                                                                         u"B.学习简历"_s,
                                                                         u"起始日期"_s,
                                                                         u"终止日期"_s,
                                                                         u"院校"_s,
                                                                         u"1990-09-01"_s,
                                                                         u"1994-07-01"_s,
                                                                         u"学校0"_s,
                                                                         u"大学本科"_s,
                                                                         u"毕业"_s,
                                                                         u"学校1"_s,
                                                                         u"I.企业基本情况"_s,
                                                                         u"注册资金（万元）"_s,
                                                                         u"500"_s,
                                                                         u"经营范围"_s,
                                                                         u"软件开发、技术服务"_s,
                                                                         u"K.主要业绩简述"_s,
                                                                         u"主持完成省级重点项目三项。"_s,
                                                                         u"获专利两项。"_s,
                                                                         u"第1页共1页"_s,
                                                                         u"打印日期：2026-03-14"_s});
    // firstOutOfOrder names the first text that is absent or stands too early; the message adds
    // the whole text, so that the two cases can be told apart.
    QVERIFY2(missing.isEmpty(), qPrintable(missing + u" not found in order in:\n"_s + text));
    // Pages without data are left out.
    for (const QString &empty : {u"C.近五年培训进修情况"_s, u"H.家庭成员情况"_s, u"L.报送意见"_s})
        QVERIFY2(!text.contains(empty), qPrintable(empty));
    // A value wider than its cell wraps within it, whole.
    QVERIFY(withoutBlanks(pdfText(pdf, u"-raw"_s)).contains(kLongUnit));
    // This text still has its line breaks, so a wrapped name cannot be found in one piece. Finding
    // it would mean that it had been set on a single line.
    QVERIFY(!text.contains(kLongUnit));
}

void TestRegistrationSheet::everyCategoryHasItsSheet_data()
{
    // The rows come from the layouts themselves, so a newly added layout is tested without a
    // change here.
    QTest::addColumn<int>("code");
    for (const CategoryLayout *layout : categoryLayouts())
        QTest::newRow(qPrintable(QString::number(layout->code))) << layout->code;
}

void TestRegistrationSheet::everyCategoryHasItsSheet()
{
    QFETCH(int, code);
    const CategoryLayout *layout = findLayout(code);
    QVariantMap person = {{u"RYID"_s, 5}, {u"IDCARD"_s, u"110105198001010005"_s}, {u"RCLX"_s, code}};
    // Each box holds its own column's name, so the sheet shows where each value went.
    QStringList values;
    // Column XM, for example, would hold 值XM. Fields of the other kinds get no value and are
    // checked by their captions alone. Where a field uses a column already in person, such as
    // IDCARD, insert replaces what was set above.
    for (const FieldDef &field : layout->basicFields)
        if (field.kind == FieldKind::Text || field.kind == FieldKind::Choice) {
            person.insert(field.column, u"值"_s + field.column);
            values << u"值"_s + field.column;
        }
    insert(u"t_jbqk"_s, person);
    const QString pdf = pdfPath(u"category.pdf"_s);
    QVERIFY(write({5}, pdf).done());
    // Raw order without blanks keeps a caption or value whole even when its box wraps it.
    const QString raw = withoutBlanks(pdfText(pdf, u"-raw"_s));
    QVERIFY(raw.contains(withoutBlanks(findCategory(code)->menuHint)));
    for (const FieldDef &field : layout->basicFields) {
        // A heading carries several captions in its items, while the other kinds have their one
        // label.
        const QStringList captions = field.kind == FieldKind::Heading ? field.items : QStringList{field.label};
        // A field placed beside the previous one is excused from the caption check, but its value
        // is still looked for below.
        for (const QString &caption : captions)
            QVERIFY2(field.besidePrevious || raw.contains(withoutBlanks(caption)), qPrintable(caption));
    }
    for (const QString &value : values)
        QVERIFY2(raw.contains(value), qPrintable(value));
}

void TestRegistrationSheet::photoAndFontAreEmbedded()
{
    // The second person has no photo, and that PDF must list no image, which shows that the single
    // image in the first PDF is the photo and not some part of the form.
    storePerson(7, u"张三"_s, 1, true);
    storePerson(8, u"李四"_s, 1, false);
    const QString withPhoto = pdfPath(u"photo.pdf"_s);
    const QString without = pdfPath(u"nophoto.pdf"_s);
    QVERIFY(write({7}, withPhoto).done());
    QVERIFY(write({8}, without).done());

    const QStringList images = listedLines(popplerOutput(u"pdfimages"_s, {u"-list"_s, withPhoto}));
    QCOMPARE(images.size(), 1);
    // The columns matched are page, number, type, width and height. They give the pixels stored in
    // the file, not the size on paper, so the match also shows that the photo went in without
    // being scaled.
    QVERIFY2(QRegularExpression(u"^\\s*1\\s+\\d+\\s+image\\s+320\\s+400\\s"_s).match(images.first()).hasMatch(),
             qPrintable(images.first()));
    QCOMPARE(listedLines(popplerOutput(u"pdfimages"_s, {u"-list"_s, without})).size(), 0);

    const QStringList fonts = listedLines(popplerOutput(u"pdffonts"_s, {withPhoto}));
    QVERIFY(!fonts.isEmpty());
    // The second pattern is tied to the end of the line, because font names and type words vary in
    // length while the line always closes with three yes or no flags and the two numbers of the
    // font object.
    for (const QString &font : fonts) {
        // Each font listed has to pass, so a single piece of text set in a substitute font is
        // enough to fail the test.
        QVERIFY2(font.contains(u"CJK"_s), qPrintable(font));
        // name, type words, encoding, then emb sub uni: embedded is the first of the three.
        QVERIFY2(QRegularExpression(u"\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"_s).match(font).hasMatch(),
                 qPrintable(font));
    }
}

void TestRegistrationSheet::longPagesRunOntoFurtherPages_data()
{
    // studies is the number of history rows, and memoCharacters the length the memo must reach, 0
    // for none. minPages is a lower bound, except that 1 asks for exactly one page.
    QTest::addColumn<int>("studies");
    QTest::addColumn<int>("memoCharacters");
    QTest::addColumn<int>("minPages");
    QTest::newRow("one page") << 3 << 0 << 1;
    // Being a lower bound, the page count still holds after a small change in row height or font
    // size.
    QTest::newRow("long grid") << 80 << 0 << 3;
    // A memo longer than a page is cut between its lines, never lost.
    QTest::newRow("memo taller than a page") << 0 << 6000 << 3;
}

void TestRegistrationSheet::longPagesRunOntoFurtherPages()
{
    QFETCH(int, studies);
    QFETCH(int, memoCharacters);
    QFETCH(int, minPages);
    QString memo;
    // Whole phrases are added until the length is reached. Each carries its own number, so a lost
    // or swapped piece shows. For 6000 characters i runs from 0 to 610: ten phrases of 8
    // characters, ninety of 9 and 511 of 10. For 0 the loop does not run, and no memo is stored.
    for (int i = 0; memo.size() < memoCharacters; ++i)
        memo += u"第%1段业绩说明，"_s.arg(i);
    storePerson(9, u"王五"_s, studies, false, memo);
    const QString pdf = pdfPath(u"long.pdf"_s);
    QVERIFY(write({9}, pdf).done());
    const int pages = pageCount(pdf);
    QVERIFY2(pages >= minPages, qPrintable(QString::number(pages)));
    // Here the minimum is the maximum too: a short sheet must not spill onto a second page.
    if (minPages == 1)
        QCOMPARE(pages, 1);
    // Every page is numbered against the whole sheet.
    const QString text = withoutBlanks(pdfText(pdf));
    // For three pages this looks for 第1页共3页, 第2页共3页 and 第3页共3页, so the first page must already
    // carry the final total.
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(text.contains(u"第%1页共%2页"_s.arg(page).arg(pages)), qPrintable(QString::number(page)));
    // The text in the order it was set, less what every page repeats at its head and foot.
    const QString raw =
        withoutBlanks(pdfText(pdf, u"-raw"_s))
            .remove(QRegularExpression(u"第\\d+页共\\d+页打印日期：[-\\d]+"_s))
            .remove(QRegularExpression(u".\\.[^.（]+（续）(起始日期终止日期院校专业类别学历学位毕（结、肄）业)?"_s));
    // The school is directly followed by the degree because the column between them is empty in
    // these rows. With the number followed at once by the degree, 学校1 cannot be mistaken for 学校10.
    for (int i = 0; i < studies; ++i)
        QVERIFY2(raw.contains(u"学校%1大学本科"_s.arg(i)), qPrintable(QString::number(i)));
    // The memo has to come out in one piece across the page breaks, which works only with the
    // repeated heads and feet removed above. A line dropped or set twice at a cut breaks the
    // match; an empty memo matches any text.
    QVERIFY(raw.contains(withoutBlanks(memo)));
    // Page 2 is read alone, so the mark for a continued page cannot have come from a later one.
    if (pages > 1)
        QVERIFY(pdfText(pdf, u"-layout"_s, 2).contains(u"（续）"_s));
}

void TestRegistrationSheet::batchHasOneSheetPerPerson()
{
    storePerson(1, u"赵一"_s, 1, true);
    storePerson(2, u"钱二"_s, 1, false);
    storePerson(3, u"孙三"_s, 1, true);
    const QString pdf = pdfPath(u"batch.pdf"_s);
    // Counts the reports of progress: three persons must give three calls.
    int calls = 0;
    const SheetRunResult result = write({3, 1, 2}, pdf, [&calls](int done, int total) {
        ++calls;
        return done <= total;
    });
    QVERIFY(result.done());
    QCOMPARE(calls, 3);
    QCOMPARE(result.persons, 3);
    QCOMPARE(pageCount(pdf), 3);
    // In the order asked for, each a sheet of its own.
    const QStringList names = {u"孙三"_s, u"赵一"_s, u"钱二"_s};
    // Pages count from 1 and names from 0. Finding 第1页共1页 on all three pages shows that the
    // numbering starts afresh with each person, instead of running through the batch.
    for (int page = 1; page <= 3; ++page) {
        const QString text = withoutBlanks(pdfText(pdf, u"-layout"_s, page));
        QVERIFY(text.contains(names.at(page - 1)));
        QVERIFY(text.contains(u"第1页共1页"_s));
    }
}

void TestRegistrationSheet::stoppedOrFailedRunLeavesNoFile()
{
    storePerson(1, u"赵一"_s, 1, false);
    storePerson(2, u"钱二"_s, 1, false);
    const QString pdf = pdfPath(u"stopped.pdf"_s);
    // The function turns false as soon as one person is done, so the run ends as cancelled with
    // one sheet made, and still nothing may be left at the target path.
    const SheetRunResult stopped = write({1, 2}, pdf, [](int done, int) { return done < 1; });
    QCOMPARE(stopped.outcome, SheetRunResult::Outcome::Cancelled);
    QCOMPARE(stopped.persons, 1);
    QVERIFY(!QFileInfo::exists(pdf));

    // No person 404 is stored. One missing person fails the whole run, although person 1 could
    // have been printed, and the error names the id.
    const SheetRunResult missing = write({1, 404}, pdf);
    QCOMPARE(missing.outcome, SheetRunResult::Outcome::Failed);
    QVERIFY(missing.error.contains(u"404"_s));
    QVERIFY(!QFileInfo::exists(pdf));

    // The same path must work for a later run after the two that gave up. The mask that follows
    // picks out the read rights of group and others, and neither may be set.
    QVERIFY(write({1}, pdf).done());
    // Personal data: readable by its owner alone.
    QCOMPARE(QFileInfo(pdf).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestRegistrationSheet::pageLooksAsExpected()
{
    storePerson(7, u"张三"_s, 2, true, u"主持完成省级重点项目三项。"_s);
    // This person has no photo, history or memo, so the second sheet looks clearly different and
    // serves as the counterexample at the end.
    storePerson(8, u"李四"_s, 0, false);
    const QString pdf = pdfPath(u"look.pdf"_s);
    QVERIFY(write({7, 8}, pdf).done());
    const QString prefix = pdfPath(u"page"_s);
    // pdftoppm adds the page number and ending to the prefix, giving page-1.png and page-2.png for
    // these two single-page sheets. It prints nothing, so the check is whether runPoppler returned
    // a value, not what the value holds.
    QVERIFY(runPoppler(u"pdftoppm"_s, {u"-r"_s, u"24"_s, u"-gray"_s, u"-png"_s, pdf, prefix}));
    const QImage first(prefix + u"-1.png"_s);
    const QImage second(prefix + u"-2.png"_s);
    QVERIFY(!first.isNull() && !second.isNull());

    // Without XXCJ_SOURCE_DIR the path starts at /tests, and the check for a null image below
    // reports it in full.
    const QString expectedPath =
        QString::fromLocal8Bit(qgetenv("XXCJ_SOURCE_DIR")) + u"/tests/entry/data/registration_sheet.png"_s;
    // Set this variable only to accept a deliberate change of the sheet: the stored image is
    // overwritten, and the page is then compared with itself.
    if (qEnvironmentVariableIsSet("XXCJ_WRITE_EXPECTED"))
        QVERIFY(first.save(expectedPath));
    const QImage expected(expectedPath);
    QVERIFY2(!expected.isNull(), qPrintable(expectedPath));
    // Must come before the comparison, because differingShare scales both images to one size and
    // would hide a changed page size.
    QCOMPARE(first.size(), expected.size());
    // Less than 1 percent may differ from the expected page, while the other person's sheet must
    // differ by more than 3. The gap between them shows that the first limit can really be missed.
    const double share = differingShare(first, expected);
    QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
    // The comparison sees a layout that differs: another person's sheet is far off.
    QVERIFY2(differingShare(second, expected) > 0.03, qPrintable(QString::number(differingShare(second, expected))));
}

// Supplies main for this test program. The moc output is included after it because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestRegistrationSheet)
#include "tst_registrationsheet.moc"
