#include "receive/ReceivingSchema.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "tests/receive/support/TestPackages.h"
#include "tests/receive/support/TestPostgres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Reads a workbook, or a folder of CSV files, back with Python's own readers and prints every
// sheet (or file, by its name without ".csv") as a list of rows of texts: an empty cell "",
// a date cell as YYYY-MM-DD (with the time when it has one), a whole number without a point.
const char ReadBack[] = R"(
import csv, datetime, json, os, sys
path = sys.argv[1]
out = {}
def text(v):
    if v is None: return ''
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%d') if v.time() == datetime.time() else v.strftime('%Y-%m-%d %H:%M:%S')
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
if path.endswith('.xlsx'):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        out[sheet.title] = [[text(v) for v in row] for row in sheet.iter_rows(values_only=True)]
else:
    for name in sorted(os.listdir(path)):
        with open(os.path.join(path, name), encoding='utf-8-sig', newline='') as f:
            out[name[:-4]] = list(csv.reader(f))
print(json.dumps(out, ensure_ascii=False))
)";

} // namespace

// Qt Test runs the slots in the order declared and feeds a test from the slot of the same name
// with _data. The functions outside the slots section are helpers.
class TestPackageTool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandLine_data();
    void commandLine();
    void verifySummary();
    void receivingOffice_data();
    void receivingOffice();

private:
    int run(const QStringList &arguments, QString *out = nullptr, QString *err = nullptr);
    QString value(ReceivingTarget &target, const QString &sql, const QVariantList &params = {});
    void compareWithViews(ReceivingTarget &target, const QString &into, const QString &to, const QString &sender);

    QTemporaryDir m_dir;
    std::unique_ptr<TestPackages> m_office;
    std::unique_ptr<TestPackages> m_otherOffice;
    // Paths set by initTestCase. The first three come from one office in the order written here,
    // the last from the second office.
    QString m_full;
    QString m_incremental;
    QString m_fullAgain;
    QString m_otherFull;
    TestPostgres m_server;
    // Empty means the server runs. Any text makes receivingOffice skip its postgres row and
    // becomes the reason shown.
    QString m_serverProblem;
};

void TestPackageTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_office = std::make_unique<TestPackages>(m_dir.filePath(QStringLiteral("office")));
    m_otherOffice = std::make_unique<TestPackages>(m_dir.filePath(QStringLiteral("other")));
    QString why;
    // The order is part of the test data: receivingOffice expects the incremental package to
    // replace two people and add one against the first full package, and the second full package
    // to bring nothing new after both.
    QVERIFY2(m_office->writeFull(&m_full, &why), qPrintable(why));
    QVERIFY2(m_office->writeIncremental(&m_incremental, &why), qPrintable(why));
    QVERIFY2(m_office->writeFull(&m_fullAgain, &why), qPrintable(why));
    QString other;
    QVERIFY2(m_otherOffice->writeFull(&other, &why), qPrintable(why));
    // Named as an office sends it on, the stamp after its name.
    m_otherFull = m_dir.filePath(QStringLiteral("县二-") + QFileInfo(other).fileName());
    // The office name goes in front, so the last 14 characters before the suffix stay the stamp,
    // which receivingOffice cuts out again: 县二-20260305143007.he gives 20260305143007.
    QVERIFY(QFile::rename(other, m_otherFull));
    // A missing server is a failure only where one is required; elsewhere a warning is enough, and
    // the command line tests and the SQLite row still run.
    if (!m_server.start(&m_serverProblem)) {
        if (TestPostgres::required())
            QFAIL(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
        qWarning("PostgreSQL tests are skipped: %s", qPrintable(m_serverProblem));
    }
}

void TestPackageTool::cleanupTestCase()
{
    m_server.stop();
}

// Returns the tool's own exit status, or a negative number no test expects: -1 when it did not
// start or took over two minutes, -2 when the package key shows up on standard output or the
// server password on standard error, -3 when it crashed. On -1 the caller's out and err keep their
// old text.
int TestPackageTool::run(const QStringList &arguments, QString *out, QString *err)
{
    QProcess process;
    process.start(qEnvironmentVariable("XXCJ_BINARY_DIR") + QStringLiteral("/app/xxcj-package"), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    if (out)
        *out = stdOut;
    if (err)
        *err = stdErr;
    if (stdOut.contains(TestPackages::PackageKey) || stdErr.contains(TestPostgres::password()))
        return -2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

// A failed query comes back as text starting with "error: ", so the comparison in the test fails
// and shows the database's message without a separate check at each call.
QString TestPackageTool::value(ReceivingTarget &target, const QString &sql, const QVariantList &params)
{
    const std::optional<QString> result = target.scalar(sql, params);
    return result ? *result : QStringLiteral("error: ") + target.lastError();
}

void TestPackageTool::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // on standard output for 0, on standard error otherwise
    const QString package = QStringLiteral("20260305143007.he");
    QTest::newRow("the tool's help") << QStringList{QStringLiteral("--help")} << 0
                                     << QStringLiteral("  export --into 目标 --to 文件.xlsx|文件夹/");
    for (const QString &command :
         {QStringLiteral("verify"), QStringLiteral("unpack"), QStringLiteral("load"), QStringLiteral("packages"),
          QStringLiteral("senders"), QStringLiteral("remove"), QStringLiteral("export")})
        QTest::addRow("%s --help", qPrintable(command)) << QStringList{command, QStringLiteral("--help")} << 0
                                                        << QStringLiteral("示例：\n  xxcj-package ") + command;
    QTest::newRow("an unknown option is no package")
        << QStringList{QStringLiteral("load"), package, QStringLiteral("--into"), QStringLiteral("x.sqlite"),
                       QStringLiteral("--dryrun")}
        << 2 << QStringLiteral("load 没有选项 --dryrun");
    QTest::newRow("an option of another command")
        << QStringList{QStringLiteral("verify"), package, QStringLiteral("--into"), QStringLiteral("x")} << 2
        << QStringLiteral("verify 没有选项 --into");
    QTest::newRow("an option without its value")
        << QStringList{QStringLiteral("load"), package, QStringLiteral("--into")} << 2
        << QStringLiteral("选项 --into 缺少值");
    QTest::newRow("a switch with a value")
        << QStringList{QStringLiteral("verify"), package, QStringLiteral("--verbose=yes")} << 2
        << QStringLiteral("选项 --verbose 不带值");
    QTest::newRow("a required option left out")
        << QStringList{QStringLiteral("packages")} << 2 << QStringLiteral("packages 需要 --into");
    QTest::newRow("too many arguments") << QStringList{QStringLiteral("remove"), QStringLiteral("1"),
                                                       QStringLiteral("2"), QStringLiteral("--into"),
                                                       QStringLiteral("x")}
                                        << 2 << QStringLiteral("remove 的参数太多：2");
    QTest::newRow("an unknown command") << QStringList{QStringLiteral("import")} << 2
                                        << QStringLiteral("没有命令 import");
    QTest::newRow("an empty argument") << QStringList{QStringLiteral("remove"), QString(), QStringLiteral("--into"),
                                                      QStringLiteral("x.sqlite")}
                                       << 2 << QStringLiteral("remove 的参数为空");
    // Neither a workbook nor a folder: refused before any database is opened, or made.
    QTest::newRow("export to neither a workbook nor a folder")
        << QStringList{QStringLiteral("export"), QStringLiteral("--into"), QStringLiteral("x.sqlite"),
                       QStringLiteral("--to"), QStringLiteral("当前数据.xls")}
        << 2 << QStringLiteral("--to 当前数据.xls 既不是 .xlsx 工作簿，也不是文件夹");
    QTest::newRow("export from a database that is not there")
        << QStringList{QStringLiteral("export"), QStringLiteral("--into"), QStringLiteral("x.sqlite"),
                       QStringLiteral("--to"), QStringLiteral("当前数据.xlsx")}
        << 2 << QStringLiteral("接收数据库 x.sqlite 不存在");
}

// Every command explains itself, and what it does not know is an error, never an argument.
void TestPackageTool::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QString out;
    QString err;
    QCOMPARE(run(arguments, &out, &err), status);
    QVERIFY2((status == 0 ? out : err).contains(expected), qPrintable(out + err));
    // A command that cannot run makes no database either.
    QVERIFY(!QFileInfo::exists(QStringLiteral("x.sqlite")));
    if (status != 0)
        QVERIFY(out.isEmpty());
    if (arguments.size() == 2 && arguments.last() == QLatin1String("--help")) {
        // Every option of the command is described.
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("  --")))
                QVERIFY2(out.section(line, 1).section(QLatin1Char('\n'), 1, 1).startsWith(QLatin1String("      ")),
                         qPrintable(line));
    }
}

// A summary by default, a line per photo with --verbose. The categories and warnings are the
// load's own: a comma inside a text that splits one way only is neither a warning nor a "?".
void TestPackageTool::verifySummary()
{
    const QStringList command{QStringLiteral("verify"), m_full, QStringLiteral("--settings"),
                              m_office->deploymentIni()};
    QString out;
    QCOMPARE(run(command, &out), 0);
    QVERIFY2(out.contains(QStringLiteral("文件 5 个，共 7 行\n")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("DATA/XX8.csv\t基本情况\t3 行\t按类别（RCLX）：3：2，7：1\n")));
    QVERIFY(out.contains(QStringLiteral("DATA/XX21.csv\t主要业绩简述\t1 行\t按类别（RCLX）：3：1\n")));
    QVERIFY2(!out.contains(QStringLiteral("警告")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("照片 1 张，共 ")));
    QVERIFY(!out.contains(QStringLiteral("PIC/")));
    QVERIFY(out.endsWith(QStringLiteral("校验通过\n")));
    QString verbose;
    QCOMPARE(run(command + QStringList{QStringLiteral("--verbose")}, &verbose), 0);
    QVERIFY(verbose.contains(QStringLiteral("PIC/3_") + TestPackages::Id1 + QStringLiteral(".jpg\t")));
    QCOMPARE(verbose.count(QLatin1Char('\n')), out.count(QLatin1Char('\n')) + 1);

    QString incremental;
    QCOMPARE(run({QStringLiteral("verify"), m_incremental, QStringLiteral("--settings"), m_office->deploymentIni()},
                 &incremental),
             0);
    QVERIFY2(incremental.contains(QStringLiteral("DATA/XX8.csv\t基本情况\t3 行\t按类别（RCLX）：3：1，?：2\n")),
             qPrintable(incremental));
    QCOMPARE(incremental.count(QStringLiteral("警告：")), 2);
    QCOMPARE(incremental.count(QStringLiteral("导入时存入 rejected_lines")), 2);
}

void TestPackageTool::receivingOffice_data()
{
    TestPostgres::addTargetRows();
}

// A receiving office's weeks: try a package, load, try the next one, see its packages and
// senders, take a load back, and hand the current data on as a workbook and as CSV files.
void TestPackageTool::receivingOffice()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("postgres") && !m_serverProblem.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server: ") + m_serverProblem));
    const bool lite = kind == QLatin1String("sqlite");
    const QString into =
        lite ? m_dir.filePath(QStringLiteral("office.sqlite")) : m_server.newDatabase(QStringLiteral("office"));
    QVERIFY(!into.isEmpty());
    const QStringList settings{QStringLiteral("--settings"), m_office->deploymentIni()};
    auto load = [&](const QString &package, const QString &sender, bool dryRun, QString *out) {
        QStringList arguments{QStringLiteral("load"),     package, QStringLiteral("--into"), into,
                              QStringLiteral("--sender"), sender};
        if (dryRun)
            arguments << QStringLiteral("--dry-run");
        QString err;
        const int status = run(arguments + settings, out, &err);
        // A dry run's progress says what it read, never that it wrote.
        if (dryRun && err.contains(QStringLiteral("：导入 ")))
            return -2;
        return status;
    };
    const QString full = QFileInfo(m_full).fileName();
    const QString incremental = QFileInfo(m_incremental).fileName();
    QString out;

    // A dry run on a database that is not there yet makes none.
    if (lite) {
        QCOMPARE(load(m_full, QStringLiteral("县一"), true, &out), 0);
        QVERIFY2(out.contains(full + QStringLiteral("：试导入（未写入）：7 行，1 张照片\n"
                                                    "  类别 3：新增 2 人，替换 0 人，不变 0 人\n"
                                                    "  类别 7：新增 1 人，替换 0 人，不变 0 人\n")),
                 qPrintable(out));
        QVERIFY(!QFileInfo::exists(into));
    }
    QCOMPARE(load(m_full, QStringLiteral("县一"), false, &out), 0);

    // What a package would change, per category; nothing of it is written.
    struct Trial {
        QString package;
        QStringList categories;
    };
    const QList<Trial> trials{
        {m_incremental,
         {QStringLiteral("：试导入（未写入）：4 行，1 张照片，2 行无法拆分\n"),
          QStringLiteral("类别 3：新增 0 人，替换 2 人，不变 0 人\n"),
          QStringLiteral("类别 7：新增 1 人，替换 0 人，不变 0 人\n"),
          QStringLiteral("  %1（XX8.csv 第 ").arg(TestPackages::Id4)}},
        {m_full, {QStringLiteral("已导入过（SHA-256 相同），未作改动\n")}},
    };
    std::unique_ptr<ReceivingTarget> target;
    {
        QString error;
        target = ReceivingTarget::open(into, &error);
        QVERIFY2(target, qPrintable(error));
    }
    for (const Trial &trial : trials) {
        QCOMPARE(load(trial.package, QStringLiteral("县一"), true, &out), 0);
        for (const QString &category : trial.categories)
            QVERIFY2(out.contains(category), qPrintable(category + QStringLiteral(" not in ") + out));
        QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("1"));
        QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM xx8")), QStringLiteral("3"));
    }
    QCOMPARE(load(m_incremental, QStringLiteral("县一"), false, &out), 0);
    // Everything the next full package carries is current already.
    QCOMPARE(load(m_fullAgain, QStringLiteral("县一"), true, &out), 0);
    QVERIFY2(out.contains(QStringLiteral(
                 "类别 3：新增 0 人，替换 0 人，不变 2 人\n  类别 7：新增 0 人，替换 0 人，不变 2 人\n")),
             qPrintable(out));
    QCOMPARE(load(m_otherFull, QStringLiteral("县二"), false, &out), 0);

    // A server hands out the numbers of rolled-back dry runs no more.
    const QString fullId = value(*target, QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), {full});
    const QString incrementalId =
        value(*target, QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), {incremental});
    const QString otherId =
        value(*target, QStringLiteral("SELECT id FROM packages WHERE sender = ?"), {QStringLiteral("县二")});
    const QString otherStamp = QFileInfo(m_otherFull).completeBaseName().right(14);
    // A password in --into is warned of once by every command, not by load alone.
    QString packagesErr;
    QCOMPARE(run({QStringLiteral("packages"), QStringLiteral("--into"), into}, &out, &packagesErr), 0);
    QCOMPARE(packagesErr.count(QStringLiteral("~/.pgpass")), lite ? 0 : 1);
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0),
             QStringLiteral("编号\t文件\t报送单位\t导出时间\t人数\t行数\t照片\t无法拆分的行\t导入时间（UTC）"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("%1\t%2\t县一\t%3\t3\t7\t1\t0\t").arg(fullId, full, full.left(14))),
             qPrintable(lines.at(1)));
    QVERIFY2(
        lines.at(2).startsWith(
            QStringLiteral("%1\t%2\t县一\t%3\t3\t4\t1\t2\t").arg(incrementalId, incremental, incremental.left(14))),
        qPrintable(lines.at(2)));
    QVERIFY(lines.at(3).startsWith(otherId + QStringLiteral("\t") + QFileInfo(m_otherFull).fileName() +
                                   QStringLiteral("\t县二\t") + otherStamp));
    QCOMPARE(lines.at(4), QStringLiteral("共 3 个数据包"));

    QCOMPARE(run({QStringLiteral("senders"), QStringLiteral("--into"), into}, &out), 0);
    lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(1),
             QStringLiteral("县一\t2\t%1\t%2\t%3\t3：2，7：2").arg(incremental, incrementalId, incremental.left(14)));
    QCOMPARE(
        lines.at(2),
        QStringLiteral("县二\t1\t%1\t%2\t%3\t3：2，7：1").arg(QFileInfo(m_otherFull).fileName(), otherId, otherStamp));

    // The workbook and the CSV files hold what the views hold, for every sender and for one.
    compareWithViews(*target, into, m_dir.filePath(kind + QStringLiteral(".xlsx")), QString());
    if (QTest::currentTestFailed())
        return;
    compareWithViews(*target, into, m_dir.filePath(kind + QStringLiteral("-县一/")), QStringLiteral("县一"));
    if (QTest::currentTestFailed())
        return;
    // A mistyped sender is no empty spreadsheet.
    const QString mistyped = m_dir.filePath(kind + QStringLiteral("-县三.xlsx"));
    QString err;
    QCOMPARE(run({QStringLiteral("export"), QStringLiteral("--into"), into, QStringLiteral("--to"), mistyped,
                  QStringLiteral("--sender"), QStringLiteral("县三")},
                 &out, &err),
             2);
    QVERIFY2(err.contains(QStringLiteral("没有报送单位 县三 的数据包")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(mistyped));
    QCOMPARE(QFileInfo(m_dir.filePath(kind + QStringLiteral(".xlsx"))).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(value(*target, QStringLiteral("SELECT title FROM column_titles WHERE table_name = 'latest_xx8' AND "
                                           "column_name = 'xm'")),
             QStringLiteral("姓名"));
    if (!lite)
        QCOMPARE(value(*target, QStringLiteral("SELECT col_description(attrelid, attnum) FROM pg_attribute WHERE "
                                               "attrelid = 'latest_xx16'::regclass AND attname = 'yx'")),
                 QStringLiteral("院校"));

    // Taking the incremental load back: 张三 has his old name again, 赵六 is gone; the other
    // sender is untouched. A package that is not there changes nothing.
    QCOMPARE(run({QStringLiteral("remove"), incrementalId, QStringLiteral("--into"), into}, &out), 0);
    QVERIFY2(out.startsWith(QStringLiteral("已撤回数据包 %1（%2，报送单位 县一，3 人，4 行，1 张照片）")
                                .arg(incrementalId, incremental)),
             qPrintable(out));
    QCOMPARE(value(*target, QStringLiteral("SELECT xm FROM latest_xx8 WHERE idcard = ? AND package_id = ?"),
                   {TestPackages::Id1, fullId}),
             QStringLiteral("张三"));
    QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM latest_xx8 WHERE idcard = ?"), {TestPackages::Id4}),
             QStringLiteral("0"));
    for (const QString &table : {QStringLiteral("xx8"), QStringLiteral("photos"), QStringLiteral("package_persons"),
                                 QStringLiteral("package_files"), QStringLiteral("xx16")})
        QCOMPARE(value(*target,
                       QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE package_id = ?"),
                       {incrementalId}),
                 QStringLiteral("0"));
    QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM packages")), QStringLiteral("2"));
    QCOMPARE(run({QStringLiteral("remove"), incremental, QStringLiteral("--into"), into}, &out), 1);
    QCOMPARE(out, QStringLiteral("没有数据包 %1，未作改动\n").arg(incremental));
    // By file name, then loaded again under the right sender.
    QCOMPARE(run({QStringLiteral("remove"), m_otherFull, QStringLiteral("--into"), into}, &out), 0);
    QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM xx8 WHERE package_id = ?"), {otherId}),
             QStringLiteral("0"));
    QCOMPARE(load(m_otherFull, QStringLiteral("县二"), false, &out), 0);
    QCOMPARE(value(*target, QStringLiteral("SELECT count(*) FROM latest_xx8")), QStringLiteral("6"));
}

// Exports with the tool, reads the result back and compares it table by table with the latest_
// views. An empty sender means all senders.
void TestPackageTool::compareWithViews(ReceivingTarget &target, const QString &into, const QString &to,
                                       const QString &sender)
{
    QStringList arguments{QStringLiteral("export"), QStringLiteral("--into"), into, QStringLiteral("--to"), to};
    if (!sender.isEmpty())
        arguments << QStringLiteral("--sender") << sender;
    QString out;
    QString err;
    QCOMPARE(run(arguments, &out, &err), 0);
    QVERIFY2(out.startsWith(QStringLiteral("已导出当前数据到 ")), qPrintable(out + err));
    QProcess python;
    // With -c the script is the program text, so the path arrives as sys.argv[1]. Reading a
    // workbook needs Python's openpyxl installed.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(ReadBack), to});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Catches a sheet or file too many; one that is missing or misnamed shows up in the loop,
    // where its title gives an empty array.
    QCOMPARE(sheets.size(), receivingTables().size());
    for (const ReceivingTable &table : receivingTables()) {
        const QJsonArray sheet = sheets.value(table.title).toArray();
        QVERIFY2(!sheet.isEmpty(), qPrintable(table.title));
        QList<QStringList> rows;
        for (const QJsonValue &row : sheet) {
            QStringList values;
            for (const QJsonValue &cell : row.toArray())
                values << cell.toString();
            rows << values;
        }
        // header and columns grow side by side: sender first, then the table's own columns, then
        // the marks. Cells are compared by position, so both lists need the same order.
        QStringList header = QStringList{QStringLiteral("报送单位")} + table.titles;
        QStringList columns;
        for (const QString &column : table.columns)
            columns << QStringLiteral("t.\"") + column + QLatin1Char('"');
        for (const MarkColumn &mark : latestMarkColumns()) {
            header << mark.title;
            columns << QStringLiteral("t.") + mark.name;
        }
        QCOMPARE(rows.takeFirst(), header);
        // The join turns the package number of each row into its sender's name. The placeholder
        // and its value have to be added together or left out together.
        std::optional<QList<QStringList>> expected =
            target.rows(QStringLiteral("SELECT p.sender, ") + columns.join(u',') + QStringLiteral(" FROM latest_") +
                            table.name + QStringLiteral(" t JOIN packages p ON p.id = t.package_id") +
                            (sender.isEmpty() ? QString() : QStringLiteral(" WHERE p.sender = ?")),
                        sender.isEmpty() ? QVariantList() : QVariantList{sender});
        QVERIFY2(expected, qPrintable(target.lastError()));
        for (QStringList &row : *expected)
            for (QString &cell : row)
                if (cell.isNull())
                    cell = QLatin1String("");
        // The query asks for no order, so both sides are sorted. A row missing, extra or doubled
        // is still found, but the order of rows in the export is not tested here.
        std::sort(rows.begin(), rows.end());
        std::sort(expected->begin(), expected->end());
        QCOMPARE(rows, *expected);
    }
}

QTEST_MAIN(TestPackageTool)
#include "tst_packagetool.moc"
