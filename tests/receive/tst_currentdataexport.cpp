#include "receive/CurrentDataExport.h"
#include "receive/PackageLoader.h"
#include "receive/ReceivingTarget.h"
#include "tests/receive/support/TestPackages.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads each CSV file of a folder back with Python's own reader (its rows, by file name without
// ".csv"), and of a workbook every sheet's XML: a cell of it that is a formula has an <f>.
const char ReadBack[] = R"(
import csv, json, os, sys, zipfile
folder, book = sys.argv[1], sys.argv[2]
files = {}
for name in os.listdir(folder):
    with open(os.path.join(folder, name), encoding='utf-8-sig', newline='') as f:
        files[name[:-4]] = list(csv.reader(f))
with zipfile.ZipFile(book) as z:
    sheets = [z.read(n).decode('utf-8') for n in z.namelist() if n.startswith('xl/worksheets/sheet')]
print(json.dumps({'files': files, 'sheets': sheets}, ensure_ascii=False))
)";

const QString Formula = QStringLiteral("=HYPERLINK(\"http://a.example/\")");

} // namespace

class TestCurrentDataExport : public QObject {
    Q_OBJECT

private slots:
    void receivedFormulasStayTexts();
};

// A sender's texts that a spreadsheet would run: the CSV files hold them behind a ', the
// workbook as string cells; a signed number is left a number in both.
void TestCurrentDataExport::receivedFormulasStayTexts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestPackages office(dir.filePath(QStringLiteral("office")));
    Store *sender = office.senderStore();
    QVERIFY(sender);
    QVERIFY(sender->ExecSql(QStringLiteral("update t_jbqk set BZ=?, ZYM=? where RYID=3"),
                            {Formula, QStringLiteral("王,五\r小")}));
    QVERIFY(sender->ExecSql(QStringLiteral("insert into t_qyjjzb (RYID, IDCARD, RCLX, NF, ZZC, LRZE) "
                                           "values (3, ?, 7, '2025', '@SUM(1)', '-12.5')"),
                            {TestPackages::Id3}));
    QString package;
    QString why;
    QVERIFY2(office.writeFull(&package, &why), qPrintable(why));

    QString error;
    std::unique_ptr<ReceivingTarget> target =
        ReceivingTarget::open(dir.filePath(QStringLiteral("office.sqlite")), &error);
    QVERIFY2(target, qPrintable(error));
    QVERIFY2(target->prepareSchema(), qPrintable(target->lastError()));
    const LoadOutcome loaded =
        loadPackage(*target, package, TestPackages::PackageKey.toUtf8(), QStringLiteral("=县一"));
    QVERIFY2(loaded.status == LoadOutcome::Status::Loaded, qPrintable(loaded.reason));

    const QString folder = dir.filePath(QStringLiteral("csv"));
    const QString book = dir.filePath(QStringLiteral("current.xlsx"));
    for (const QString &to : {folder, book}) {
        const CurrentDataExport exported = exportCurrentData(*target, to, QString());
        QVERIFY2(exported.ok, qPrintable(exported.error));
    }
    QFile basic(folder + QStringLiteral("/基本情况.csv"));
    QVERIFY(basic.open(QIODevice::ReadOnly));
    QVERIFY(basic.readAll().startsWith("\xEF\xBB\xBF报送单位,身份证号"));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(ReadBack), folder, book});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonObject files = read.value(QStringLiteral("files")).toObject();
    auto cell = [&](const QString &file, const QString &title) {
        const QJsonArray rows = files.value(file).toArray();
        const qsizetype column = rows.at(0).toArray().toVariantList().indexOf(title);
        for (const QJsonValue &row : rows)
            if (row.toArray().at(1).toString() == TestPackages::Id3)
                return row.toArray().at(column).toString();
        return QStringLiteral("no row of %1").arg(TestPackages::Id3);
    };
    QCOMPARE(cell(QStringLiteral("基本情况"), QStringLiteral("备注")), QLatin1Char('\'') + Formula);
    QCOMPARE(cell(QStringLiteral("基本情况"), QStringLiteral("报送单位")), QStringLiteral("'=县一"));
    QCOMPARE(cell(QStringLiteral("基本情况"), QStringLiteral("曾用名")), QStringLiteral("王,五\r小"));
    QCOMPARE(cell(QStringLiteral("企业主要经济指标"), QStringLiteral("总资产（万元）")), QStringLiteral("'@SUM(1)"));
    QCOMPARE(cell(QStringLiteral("企业主要经济指标"), QStringLiteral("利润总额（万元）")), QStringLiteral("-12.5"));

    const QString sheets = read.value(QStringLiteral("sheets")).toVariant().toStringList().join(QLatin1Char('\n'));
    QVERIFY(sheets.contains(u"t=\"inlineStr\"><is><t>"_s + Formula + u"</t>"_s));
    QVERIFY(!sheets.contains(QStringLiteral("<f>")));
}

QTEST_MAIN(TestCurrentDataExport)
#include "tst_currentdataexport.moc"
