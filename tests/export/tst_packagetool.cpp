#include "tests/export/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <algorithm>

using namespace packagefixture;

namespace {

// A status of -1 means the tool gave no normal exit. No test expects it, so a crash or a timeout
// fails the first status check.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Key comes from the package fixture, so the tool opens what the fixture encrypts. It must stand
// here unaltered, because oneLineErrors replaces exactly those bytes to get settings with a wrong
// key.
const QByteArray Settings = "[deployment]\nDatabasePassword=Xxcj_Local_26\nAdminInitialPassword=xxcjadmin01\n"
                            "AccountOffsetPair=3,7\nZipOffsetPair=5,2\nPackageKey=" +
                            Key + "\n";

// A file that cannot be opened gives the same empty bytes as an empty file. Callers that must tell
// the two apart need a check of their own.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file, and a short write counts as failure. The file is closed on return, so
// a tool started afterwards reads the new bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A plain archive with exactly the given entry names, for names 7za would never write.
QByteArray archiveWithNames(const QString &path, const QStringList &names)
{
    int error = 0;
    // Opening with both flags gives an empty archive whether or not the path exists, so entries of
    // an earlier run cannot mix in.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    for (const QString &name : names) {
        // libzip keeps the pointer and reads the bytes at zip_close, after the loop. The body is
        // static so that it is still there, and the final 0 below tells libzip not to free it.
        static const char body[] = "x";
        zip_source_t *source = zip_source_buffer(zip, body, 1, 0);
        // The trailing slash chooses a folder entry. For a file, a successful add hands the source
        // over to the archive; after a negative result it still belongs to this function.
        if (name.endsWith(QLatin1Char('/')))
            zip_dir_add(zip, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        else if (zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    // The entries reach the disk here, so the file must not be read any earlier.
    if (zip_close(zip) != 0)
        return {};
    // The caller gets bytes to encrypt, and the plain archive is removed so that only the
    // encrypted package remains for the tool.
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

class TestPackageTool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void verifyListsTheContents();
    void verifyNamesEveryProblem();
    void verifyDecidesAsTheLoadDoes_data();
    void verifyDecidesAsTheLoadDoes();
    void oneLineErrors_data();
    void oneLineErrors();
    void unpackWritesTheContents();
    void unpackRefusesNamesThatLeaveTheFolder_data();
    void unpackRefusesNamesThatLeaveTheFolder();
    void unpackNamesTheLimitAndKeepsFoldersPrivate();

private:
    Run tool(const QStringList &arguments);

    // Holds everything the tests create and is deleted with the test object.
    QTemporaryDir m_dir;
    QString m_tool;
    QString m_package;
};

// Qt Test calls this once before the other slots. If a check fails here none of them run, so they
// can rely on the tool, the settings and the package being present.
void TestPackageTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A copy of the tool with its deployment.ini beside it, as in an installation folder.
    const QString built = qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/app/xxcj-package");
    // Without XXCJ_BINARY_DIR in the environment the path shrinks to /app/xxcj-package. Printing
    // it on failure makes that easy to spot.
    QVERIFY2(QFileInfo(built).isExecutable(), qPrintable(built));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("app"))));
    m_tool = m_dir.filePath(QStringLiteral("app/xxcj-package"));
    // QFile::copy carries the permissions over, so the copy can be executed as well.
    QVERIFY(QFile::copy(built, m_tool));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("app/deployment.ini")), Settings));
    // The digits are needed: verify looks for the export time in the file name and refuses a
    // package without one, as the "name" row further down shows.
    m_package = build(m_dir.filePath(QStringLiteral("20260305143007")), sampleContents());
    QVERIFY(!m_package.isEmpty());
}

// Blocks until the tool ends and returns its output decoded as UTF-8. The arguments go as a list
// with no shell between, so backslashes and dots in a path reach the tool unchanged.
Run TestPackageTool::tool(const QStringList &arguments)
{
    QProcess process;
    process.start(m_tool, arguments);
    Run run;
    // The wait also fails when the program could not be started. After a timeout of 60 seconds the
    // QProcess destructor kills the child on return.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    // QProcess collects both streams while it waits, so a long listing cannot stall the child, and
    // nothing is lost by reading after the exit.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestPackageTool::verifyListsTheContents()
{
    const Run run = tool({QStringLiteral("verify"), m_package});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    // Dropping empty parts removes the piece after the final line feed, so the last element is the
    // verdict.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.first().startsWith(QStringLiteral("数据包 ") + m_package));
    // The counts by category add up to the row count: two rows of category 3 and one of category 7
    // make 3.
    QVERIFY(lines.contains(QStringLiteral("DATA/XX8.csv\t基本情况\t3 行\t按类别（RCLX）：3：2，7：1")));
    QVERIFY(lines.contains(QStringLiteral("DATA/XX16.csv\t学习简历\t1 行\t按类别（RCLX）：3：1")));
    QVERIFY(lines.contains(QStringLiteral("照片 1 张，共 2000 字节")));
    // A line per photo only on request.
    QVERIFY(!lines.contains(QStringLiteral("PIC/3_110101198001010011.jpg\t2000 字节")));
    QCOMPARE(lines.last(), QStringLiteral("校验通过"));

    // The same with the settings named on the command line.
    const QString elsewhere = m_dir.filePath(QStringLiteral("office.ini"));
    QVERIFY(writeFile(elsewhere, Settings));
    // The whole output is compared, so naming the settings file must not change a single character
    // of it.
    QCOMPARE(tool({QStringLiteral("verify"), m_package, QStringLiteral("--settings"), elsewhere}).out, run.out);
}

void TestPackageTool::verifyNamesEveryProblem()
{
    QMap<QString, QByteArray> contents = sampleContents();
    contents[QStringLiteral("DATA/XX16.csv")].replace("yx,", "school,");
    contents[QStringLiteral("DATA/XX8.csv")].append("\r\n\"x\",\"a,b\"");
    contents[QStringLiteral("DATA/XX1.csv")] =
        csv(QStringLiteral("XX1.csv"), {"\"1\",\"a\",11", "\"2\",\"b\",2", "\"3\",\"c\",11"});
    contents.insert(QStringLiteral("OTHER/note.txt"), "x");
    const QString he = build(m_dir.filePath(QStringLiteral("20260305143008")), contents);
    QVERIFY(!he.isEmpty());

    const Run run = tool({QStringLiteral("verify"), he});
    QCOMPARE(run.status, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.contains(QStringLiteral("问题：OTHER/note.txt：多余的条目")));
    QVERIFY(lines.contains(QStringLiteral("问题：DATA/XX16.csv：表头与文件集不符")));
    // Refused by the proof, the package is still read as the load reads it.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral("警告：XX8.csv 第 5 行导入时存入 rejected_lines："));
    }));
    QVERIFY(lines.contains(QStringLiteral("DATA/XX1.csv\t报送意见表\t3 行\t按类别（RCLX）：2：1，11：2")));
    QVERIFY(lines.contains(QStringLiteral("DATA/XX8.csv\t基本情况\t4 行\t按类别（RCLX）：3：2，7：1，?：1")));
    QCOMPARE(lines.last(), QStringLiteral("校验未通过：2 个问题"));
}

void TestPackageTool::verifyDecidesAsTheLoadDoes_data()
{
    // The fault selects the damage done in the test, the status must come from both verify and
    // load, and the line is what verify has to print.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line");
    QTest::newRow("line feeds without carriage returns") << "lf" << 1 << "问题：XX8.csv：表头与文件集不符";
    QTest::newRow("a line that cannot be split") << "ambiguous" << 0 << "警告：XX8.csv 第 5 行导入时存入 rejected_lines：";
    QTest::newRow("a name without its stamp") << "name" << 1 << "问题：文件名 package.he 中没有导出时间";
}

// verify takes the load's decisions: what it passes loads, what the load refuses it refuses,
// and the lines the load keeps aside are named.
void TestPackageTool::verifyDecidesAsTheLoadDoes()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, line);
    QMap<QString, QByteArray> contents = sampleContents();
    // The change also hits the end of the header line, which is why the fault is reported against
    // the header and not against single rows.
    if (fault == QLatin1String("lf"))
        contents[QStringLiteral("DATA/XX8.csv")].replace("\r\n", "\n");
    if (fault == QLatin1String("ambiguous"))
        contents[QStringLiteral("DATA/XX8.csv")].append("\r\n\"x\",\"a\",\"b\"");
    // The stamp stays in front, and the fault behind it gives each row a package of its own.
    QString he = build(m_dir.filePath(QStringLiteral("20260305143009_") + fault), contents);
    QVERIFY(!he.isEmpty());
    // The contents stay good here, so a refusal can come from the file name alone.
    if (fault == QLatin1String("name")) {
        const QString renamed = m_dir.filePath(QStringLiteral("package.he"));
        QVERIFY(QFile::rename(he, renamed));
        he = renamed;
    }
    const Run verified = tool({QStringLiteral("verify"), he});
    QCOMPARE(verified.status, status);
    // The leading line feed ties the match to the start of a line, so the same words inside
    // another message do not count.
    QVERIFY2(verified.out.contains(QLatin1Char('\n') + line), qPrintable(verified.out));

    // A new database for each row keeps one load from meeting the data of another.
    const QString into = m_dir.filePath(QStringLiteral("decides_") + fault + QStringLiteral(".sqlite"));
    const Run loaded = tool({QStringLiteral("load"), he, QStringLiteral("--into"), into});
    QCOMPARE(loaded.status, status);
    QVERIFY2(loaded.out.contains(status == 0 ? QStringLiteral("：已导入") : QStringLiteral("：拒绝导入")),
             qPrintable(loaded.out));
}

void TestPackageTool::oneLineErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("line"); // the beginning of the one line on stderr (or stdout's problem line)

    QTest::newRow("missing package") << "verify"
                                     << "missing" << 2 << "xxcj-package: 找不到数据包 ";
    // The same wrong key is reported on different streams: verify lists it as a problem on stdout,
    // while unpack writes an error to stderr.
    QTest::newRow("wrong key") << "verify"
                               << "wrongKey" << 1 << "问题：解密后不是 ZIP 归档：密钥不对";
    QTest::newRow("unpack, wrong key") << "unpack"
                                       << "wrongKey" << 1 << "xxcj-package: 解密后不是 ZIP 归档：密钥不对";
    QTest::newRow("unpack into an existing folder") << "unpack"
                                                    << "folderExists" << 2 << "xxcj-package: 目标文件夹已存在：";
    QTest::newRow("no settings beside the tool") << "verify"
                                                 << "noSettings" << 2 << "xxcj-package: 部署设置无法使用：";
    QTest::newRow("usage") << "check"
                           << "" << 2 << "xxcj-package: 没有命令 check";
}

void TestPackageTool::oneLineErrors()
{
    QFETCH(QString, command);
    QFETCH(QString, situation);
    QFETCH(int, status);
    QFETCH(QString, line);

    // The good package is the default, and the situations below change one thing at a time. The
    // target folder is appended before any --settings pair, so it stays the third positional
    // argument.
    QStringList arguments{command, m_package};
    if (situation == QLatin1String("missing"))
        arguments[1] = m_dir.filePath(QStringLiteral("nothing.he"));
    if (command == QLatin1String("unpack"))
        arguments << m_dir.filePath(situation == QLatin1String("folderExists") ? QStringLiteral("app")
                                                                               : QStringLiteral("unpacked-key"));
    if (situation == QLatin1String("wrongKey")) {
        const QString other = m_dir.filePath(QStringLiteral("other.ini"));
        // The replacement works on a temporary copy, so Settings keeps the right key for the other
        // tests.
        QVERIFY(writeFile(other, QByteArray(Settings).replace(Key, "other_key.0123456789ab")));
        arguments << QStringLiteral("--settings") << other;
    }
    if (situation == QLatin1String("noSettings"))
        arguments << QStringLiteral("--settings") << m_dir.filePath(QStringLiteral("none.ini"));

    const Run run = tool(arguments);
    QCOMPARE(run.status, status);
    // A problem line follows the heading on stdout, hence the line feed in front. Other errors
    // must open stderr and end after one line.
    if (line.startsWith(QStringLiteral("问题："))) {
        QVERIFY2(run.out.contains(QLatin1Char('\n') + line), qPrintable(run.out));
    } else {
        QVERIFY2(run.err.startsWith(line), qPrintable(run.err));
        if (!line.startsWith(QStringLiteral("用法")))
            QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }
    // Checked after every row: an unpack that fails on the key must not leave even an empty folder
    // behind.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("unpacked-key"))));
}

void TestPackageTool::unpackWritesTheContents()
{
    const QString folder = m_dir.filePath(QStringLiteral("unpacked"));
    const Run run = tool({QStringLiteral("unpack"), m_package, folder});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("已解包 3 个文件到 ") + folder);
    const QMap<QString, QByteArray> contents = sampleContents();
    for (auto it = contents.cbegin(); it != contents.cend(); ++it)
        QCOMPARE(readFile(folder + QLatin1Char('/') + it.key()), it.value());
    // The loop above compares files, so the folder needs a check of its own.
    QVERIFY(QFileInfo(folder + QStringLiteral("/OTHER")).isDir());
    // What was encrypted now lies on disk in plain form, so neither the group nor others may read
    // it.
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QCOMPARE(QFileInfo(folder + QStringLiteral("/DATA/XX8.csv")).permissions() &
                 (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             0);
}

void TestPackageTool::unpackRefusesNamesThatLeaveTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../escaped.txt";
    // One step down and two up ends one level above the target, although the name begins with a
    // permitted folder.
    QTest::newRow("parent deeper") << "DATA/../../escaped.txt";
    QTest::newRow("absolute") << "/tmp/escaped.txt";
    // Backslashes separate folders on Windows but are ordinary characters on Linux; the name must
    // be refused on either.
    QTest::newRow("backslash parent") << "DATA\\..\\..\\escaped.txt";
    QTest::newRow("drive") << "C:escaped.txt";
}

void TestPackageTool::unpackRefusesNamesThatLeaveTheFolder()
{
    QFETCH(QString, name);
    const QString he = m_dir.filePath(QStringLiteral("evil.he"));
    // The harmless entry comes first, so a tool that checked names while writing would already
    // have created the folder by the time it met the bad one.
    const QByteArray zip =
        archiveWithNames(m_dir.filePath(QStringLiteral("evil.zip")), {QStringLiteral("DATA/XX1.csv"), name});
    QVERIFY(!zip.isEmpty());
    QVERIFY(encryptTo(he, zip));
    // The extra level gives an escape somewhere to land: from evil/inside, "../escaped.txt" would
    // become evil/escaped.txt. The last check looks one level higher still.
    const QString folder = m_dir.filePath(QStringLiteral("evil/inside"));
    const Run run = tool({QStringLiteral("unpack"), he, folder});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("会写到目标文件夹之外")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("evil/escaped.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("escaped.txt"))));
}

// A name the file system cannot take is refused for that reason; folders the entries imply
// (the archive has no entry of their own) are the owner's alone like the top folder.
void TestPackageTool::unpackNamesTheLimitAndKeepsFoldersPrivate()
{
    // The file name has 300 + 4 = 304 characters of one byte each, above the limit of 255 that the
    // message must name.
    const QString longName = QStringLiteral("PIC/") + QString(300, QLatin1Char('x')) + QStringLiteral(".jpg");
    const QString he = m_dir.filePath(QStringLiteral("long.he"));
    QVERIFY(encryptTo(he, archiveWithNames(m_dir.filePath(QStringLiteral("long.zip")),
                                           {QStringLiteral("DATA/XX1.csv"), longName})));
    Run run = tool({QStringLiteral("unpack"), he, m_dir.filePath(QStringLiteral("long"))});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("超过文件系统允许的 255 字节")), qPrintable(run.err));

    const QString nested = m_dir.filePath(QStringLiteral("nested.he"));
    QVERIFY(encryptTo(nested, archiveWithNames(m_dir.filePath(QStringLiteral("nested.zip")),
                                               {QStringLiteral("DATA/XX1.csv"), QStringLiteral("PIC/a/b.jpg")})));
    const QString folder = m_dir.filePath(QStringLiteral("nested"));
    run = tool({QStringLiteral("unpack"), nested, folder});
    QCOMPARE(run.status, 0);
    for (const QString &sub : {QStringLiteral("/DATA"), QStringLiteral("/PIC"), QStringLiteral("/PIC/a")}) {
        QVERIFY2(QFileInfo(folder + sub).isDir(), qPrintable(sub));
        // On a folder the execute bit permits passing through it, so it is checked along with the
        // read bit.
        QCOMPARE(QFileInfo(folder + sub).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup |
                                                          QFileDevice::ExeOther | QFileDevice::ExeGroup),
                 0);
    }
    QVERIFY(QFileInfo(folder + QStringLiteral("/PIC/a/b.jpg")).isFile());
    // Hidden files are counted too, so a temporary file left beside the photo would fail this.
    QCOMPARE(QDir(folder + QStringLiteral("/PIC/a")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_GUILESS_MAIN(TestPackageTool)
#include "tst_packagetool.moc"
