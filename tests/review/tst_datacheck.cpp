#include "review/DataCheck.h"

#include "review/DataCheckWindow.h"
#include "review/FindingListModel.h"
#include "store/SpreadsheetCsv.h"
#include "tests/support/IdentityNumbers.h"
#include "tests/support/StoreFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <limits>

namespace {

// Passed to each request built by check(), so those results do not shift with the day on which the
// tests run.
const QDate Today(2026, 12, 21);

// Every field of each finding of a person, in order.
QStringList everything(const QList<Finding> &findings, qint64 ryid)
{
    QStringList out;
    for (const Finding &f : findings) {
        if (f.ryid == ryid) {
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(f.rclx)
                       .arg(f.name, f.idCard)
                       .arg(f.page)
                       .arg(f.fieldCaption, f.control, f.column)
                       .arg(f.serialId)
                       .arg(f.problem + QLatin1Char('|') + severityText(f.severity));
        }
    }
    return out;
}

// "rule|column|severity" of each finding of a person, in order.
QStringList describe(const QList<Finding> &findings, qint64 ryid)
{
    // Stays empty when the person has no finding; the tests use this both for a sound person and
    // for one the check must pass over.
    QStringList out;
    for (const Finding &f : findings) {
        if (f.ryid == ryid)
            out << QStringLiteral("%1|%2|%3").arg(f.pageCaption, f.column, severityText(f.severity));
    }
    return out;
}

} // namespace

// The check over a store: where each finding points, which persons it takes, and the list.
class TestDataCheck : public QObject, public StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findingsPointAtTheirField();
    void soundPersonHasNoFinding();
    void duplicatesAreListedOnce();
    void changedOnlyTakesTheIncrementalCandidates();
    void fewPersonsAreFoundAsInTheWholeCheck();
    void windowListsAndOpensAFinding();
    void listCsvKeepsStoredFormulasTexts();

private:
    void addPerson(qint64 ryid, int rclx, const QString &idCard, const QString &name, const QString &sex,
                   const QString &birth, const QString &photo = QStringLiteral("Photo/p.jpg"));
    DataCheckResult check(DataCheckRequest::Persons persons = DataCheckRequest::Persons::All, int listLimit = 100,
                          const QList<qint64> &listed = {});

    const QString m_man = validIdentityNumber(QStringLiteral("11010119800101001"));
    const QString m_woman = validIdentityNumber(QStringLiteral("11010119850615002"));
};

void TestDataCheck::init()
{
    // When a QVERIFY fails in init(), Qt Test skips the test function that would have followed.
    QVERIFY(openFixture());
    // The same text as the key in check(); change both together. The window test gets its settings
    // through m_ctx and not through that request.
    m_ctx.deployment.DatabasePassword = QStringLiteral("Test_Key_1234");
    // Emptied so that the next row is the sole entry: 大学本科 passes, while a value such as 中专 draws
    // a reminder.
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from jcxx")));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (1, '大学本科', '文化程度')")));
    QVERIFY(m_store->ExecSql(QStringLiteral("delete from city")));
    // Province and city sit in two columns here, but a person's JG holds them in one text with a
    // space between, as in '北京 东城区'.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into city (ProvinceName, CityName) values ('北京', '东城区')")));
}

void TestDataCheck::cleanup()
{
    closeFixture();
}

void TestDataCheck::addPerson(qint64 ryid, int rclx, const QString &idCard, const QString &name, const QString &sex,
                              const QString &birth, const QString &photo)
{
    // WHCD and JG are fixed to the values init() wrote, so a new person has no finding on them; a
    // test that wants one updates the row afterwards. A failed QVERIFY leaves only this function,
    // and the calling test goes on with the failure recorded.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jbqk (RYID, IDCARD, XM, XB, CSRQ, ZPWJ, RCLX, WHCD, JG) "
                                            "values (?, ?, ?, ?, ?, ?, ?, '大学本科', '北京 东城区')"),
                             {ryid, idCard, name, sex, birth, photo, rclx}));
}

DataCheckResult TestDataCheck::check(DataCheckRequest::Persons persons, int listLimit, const QList<qint64> &listed)
{
    DataCheckRequest request;
    request.dbPath = m_store->path();
    request.key = QStringLiteral("Test_Key_1234");
    request.categoryScope = QStringLiteral("(3,7)");
    request.persons = persons;
    request.listed = listed;
    request.today = Today;
    request.threads = 3;
    request.listLimit = listLimit;
    return runDataCheck(request);
}

void TestDataCheck::findingsPointAtTheirField()
{
    // Born 1980-01-01 by the number, 1980-02-02 by the form; an old dictionary value; a study
    // row that ends before it starts and holds a text the receiving side cannot split.
    addPerson(1, 3, m_man, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1980-02-02"), QString());
    // Replaces the known values from addPerson() with two that init() did not enter, which gives
    // the WHCD and JG reminders expected below.
    QVERIFY(m_store->ExecSql(QStringLiteral("update t_jbqk set WHCD='中专', JG='北京 海淀区' where RYID=1")));
    // SerialID is set by hand so that the finding can be traced back to row 41. YX holds ASCII
    // quotes around a comma; the sound person in the next test has the same shape with Chinese
    // quotes and no finding.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (SerialID, RYID, IDCARD, RCLX, QSRQ, ZZRQ, YX) "
                                            "values (41, 1, ?, 3, '2002-09-01', '1998-07-01', ?)"),
                             {m_man, QStringLiteral("\"北大\",\"清华\"")}));
    // Outside the account's categories: never checked.
    addPerson(2, 5, QStringLiteral("123"), QString(), QString(), QStringLiteral("1899-12-30"));

    const DataCheckResult result = check();
    QVERIFY2(result.ok, qPrintable(result.error));
    // Two persons are stored, but the one with RCLX 5 is not even counted as checked.
    QCOMPARE(result.checkedPersons, 1);
    // The order is part of the expectation, and the at() calls below rely on it: 1 is IDCARD, 3 is
    // WHCD and 4 is QSRQ.
    QCOMPARE(describe(result.findings, 1),
             QStringList({QStringLiteral("A.基本情况|ZPWJ|提醒"), QStringLiteral("A.基本情况|IDCARD|错误"),
                          QStringLiteral("A.基本情况|JG|提醒"), QStringLiteral("A.基本情况|WHCD|提醒"),
                          QStringLiteral("B.学习简历|QSRQ|错误"), QStringLiteral("B.学习简历|YX|错误")}));
    QCOMPARE(describe(result.findings, 2), QStringList());

    // A finding in a table names the grid as its control and needs serialId to tell the row, while
    // one in the main record names the box of the field itself, as ComboBox_WHCD does.
    const Finding &study = result.findings.at(4);
    QCOMPARE(study.page, 1);
    QCOMPARE(study.control, QStringLiteral("DBGridEhB"));
    QCOMPARE(study.serialId, qint64(41));
    QCOMPARE(study.name, QStringLiteral("张三"));
    QCOMPARE(study.idCard, m_man);
    QVERIFY(result.findings.at(1).problem.contains(QStringLiteral("1980-01-01")));
    QCOMPARE(result.findings.at(3).control, QStringLiteral("ComboBox_WHCD"));
    QCOMPARE(result.persons, 1);
    // IDCARD, QSRQ and YX are the three errors; ZPWJ, JG and WHCD are the three reminders.
    QCOMPARE(findingsSummary(result), QStringLiteral("有 1 人的数据有待核对（错误 3，提醒 3）"));
    QVERIFY(!result.isTruncated());

    // A list kept short still counts every finding.
    const DataCheckResult shortList = check(DataCheckRequest::Persons::All, 2);
    // Only two of the six findings are kept, but the summary still says 3 and 3, so its numbers
    // cannot be taken from the length of the list.
    QCOMPARE(shortList.findings.size(), 2);
    QVERIFY(shortList.isTruncated());
    QCOMPARE(findingsSummary(shortList), findingsSummary(result));
}

void TestDataCheck::soundPersonHasNoFinding()
{
    // The birth date equals the one in the number, and the default photo path avoids the reminder
    // that an empty one gives.
    addPerson(1, 3, m_man, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1980-01-01"));
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (RYID, IDCARD, RCLX, QSRQ, ZZRQ, YX) "
                                            "values (1, ?, 3, '1998-09-01', '2002-07-01', ?)"),
                             {m_man, QStringLiteral("他说“好”,“行”")}));
    // A family member's birth date is not the person's start of anything.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_jtcyqk (RYID, IDCARD, RCLX, XM, CSRQ) "
                                            "values (1, ?, 3, '张父', '1950-01-01')"),
                             {m_man}));
    const DataCheckResult result = check();
    QVERIFY(result.ok);
    QCOMPARE(describe(result.findings, 1), QStringList());
    QCOMPARE(findingsSummary(result), QStringLiteral("有 0 人的数据有待核对（错误 0，提醒 0）"));
}

void TestDataCheck::duplicatesAreListedOnce()
{
    addPerson(1, 3, m_man, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1980-01-01"));
    // Same number as person 1, but in category 7 instead of 3: the first duplicate pair.
    addPerson(2, 7, m_man, QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("1980-01-01"));
    // The same name and birth date under another number; the same number within one category
    // is the form's refusal, not a duplicate across categories.
    addPerson(3, 7, QStringLiteral("E50918273"), QStringLiteral("李四"), QStringLiteral("女"),
              QStringLiteral("1985-06-15"));
    // Stored after person 3 but in the lower category, so the finding has to land here. This shows
    // that the category decides and not the RYID.
    addPerson(4, 3, m_woman, QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("1985-06-15"));
    // Persons 5 and 6 share sex, birth date and category but not the name, so they must not be
    // reported as duplicates.
    addPerson(5, 3, QStringLiteral("G1"), QStringLiteral("王五"), QStringLiteral("男"), QStringLiteral("1970-01-01"));
    addPerson(6, 3, QStringLiteral("G2"), QStringLiteral("王六"), QStringLiteral("男"), QStringLiteral("1970-01-01"));

    const DataCheckResult result = check();
    QVERIFY(result.ok);
    QList<Finding> duplicates;
    for (const Finding &f : result.findings) {
        // Short numbers such as G1 may bring findings of their own, so only those whose text
        // starts as a duplicate are counted.
        if (f.problem.startsWith(QStringLiteral("可能重复")))
            duplicates << f;
    }
    // Two pairs give two findings, not four: the second person of a pair is named in the text and
    // gets no entry.
    QCOMPARE(duplicates.size(), 2);
    QCOMPARE(duplicates.at(0).ryid, qint64(1));
    QVERIFY(duplicates.at(0).problem.contains(QStringLiteral("RYID 2")));
    // Listed at the record of the first category.
    QCOMPARE(duplicates.at(1).ryid, qint64(4));
    QVERIFY(duplicates.at(1).problem.contains(QStringLiteral("RYID 3")));
    for (const Finding &f : duplicates)
        QCOMPARE(f.severity, Severity::Reminder);
}

void TestDataCheck::changedOnlyTakesTheIncrementalCandidates()
{
    // Both persons lack a name, so a check of all would have something to report for each. Only
    // the mark on person 2 makes the difference.
    addPerson(1, 3, m_man, QString(), QStringLiteral("男"), QStringLiteral("1980-01-01"));
    addPerson(2, 3, m_woman, QString(), QStringLiteral("女"), QStringLiteral("1985-06-15"));
    QVERIFY(m_store->MarkChanged(QStringLiteral("RYXX"), 2));
    const DataCheckResult result = check(DataCheckRequest::Persons::Changed);
    QVERIFY(result.ok);
    QCOMPARE(result.checkedPersons, 1);
    QCOMPARE(describe(result.findings, 1), QStringList());
    QCOMPARE(describe(result.findings, 2), QStringList({QStringLiteral("A.基本情况|XM|错误")}));
}

// A check of a few persons reads their rows through the index, the whole check reads every
// table in order; both find the same, in the same order. The persons' rows are stored out of
// RYID order, so the two reads meet them in different orders.
void TestDataCheck::fewPersonsAreFoundAsInTheWholeCheck()
{
    const int count = 12;
    for (int p = count; p >= 1; --p) {
        const QString number = validIdentityNumber(QStringLiteral("11010119800101%1").arg(p, 3, 10, QLatin1Char('0')));
        addPerson(p, p % 2 ? 3 : 7, number, QStringLiteral("人%1").arg(p),
                  p % 3 ? QStringLiteral("男") : QStringLiteral("女"), QStringLiteral("1980-01-01"),
                  p % 4 ? QStringLiteral("Photo/p.jpg") : QString());
    }
    for (int row = 0; row < 3; ++row) {
        for (int p = 1; p <= count; ++p) {
            const int person = row % 2 ? count + 1 - p : p;
            QVERIFY(m_store->ExecSql(
                QStringLiteral("insert into t_xxjl (RYID, RCLX, QSRQ, ZZRQ, YX) values (?, ?, ?, ?, ?)"),
                {person, person % 2 ? 3 : 7, QStringLiteral("200%1-09-01").arg(row + 2),
                 QStringLiteral("200%1-07-01").arg(row + 1 + person % 2),
                 row == 1 ? QStringLiteral("\"北大\",\"清华\"") : QStringLiteral("北大")}));
            QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_gzjl (RYID, RCLX, QSRQ) values (?, ?, ?)"),
                                     {person, person % 2 ? 3 : 7, QStringLiteral("2027-0%1-01").arg(row + 1)}));
        }
    }
    const DataCheckResult whole = check();
    QVERIFY2(whole.ok, qPrintable(whole.error));
    QCOMPARE(whole.checkedPersons, count);
    for (qint64 p : {qint64(1), qint64(4), qint64(7)}) {
        const DataCheckResult one = check(DataCheckRequest::Persons::Listed, 100, {p});
        QVERIFY2(one.ok, qPrintable(one.error));
        QCOMPARE(one.checkedPersons, 1);
        QVERIFY(everything(one.findings, p).size() >= 6);
        QCOMPARE(everything(one.findings, p), everything(whole.findings, p));
    }

    // Rows whose rowids lie as far apart as they can, and persons whose numbers do, are read all
    // the same.
    const qint64 far = std::numeric_limits<qint64>::max();
    addPerson(far, 3, m_woman, QStringLiteral("远"), QStringLiteral("女"), QStringLiteral("1985-06-15"));
    for (const auto &[serial, ryid] : {std::pair{std::numeric_limits<qint64>::min(), qint64(1)}, std::pair{far, far}}) {
        QVERIFY(m_store->ExecSql(QStringLiteral("insert into t_xxjl (SerialID, RYID, RCLX, QSRQ) values (?, ?, 3, ?)"),
                                 {serial, ryid, QStringLiteral("2030-01-01")}));
    }
    QList<qint64> farApart;
    for (const Finding &f : check().findings) {
        if (f.problem.contains(QLatin1String("2030-01-01")))
            farApart << f.ryid << f.serialId;
    }
    QCOMPARE(farApart, QList<qint64>({1, std::numeric_limits<qint64>::min(), far, far}));

    // A listed person of a category outside the account's is checked all the same.
    addPerson(99, 5, m_woman, QString(), QStringLiteral("女"), QStringLiteral("1985-06-15"));
    const DataCheckResult other = check(DataCheckRequest::Persons::Listed, 100, {99, 1000});
    QVERIFY(other.ok);
    QCOMPARE(other.checkedPersons, 1);
    QCOMPARE(describe(other.findings, 99), QStringList({QStringLiteral("A.基本情况|XM|错误")}));
}

void TestDataCheck::windowListsAndOpensAFinding()
{
    // A man's number with the sex 女 gives exactly one finding, an error placed at the number's
    // box.
    addPerson(1, 3, m_man, QStringLiteral("张三"), QStringLiteral("女"), QStringLiteral("1980-01-01"));
    DataCheckWindow window(m_ctx, [] { return QStringLiteral("(3)"); });
    window.show();
    // Created before the run so that the signal cannot be missed; wait() then keeps the event loop
    // turning for up to 20 seconds.
    QSignalSpy done(&window, &DataCheckWindow::checkFinished);
    window.runCheck();
    QVERIFY(done.wait(20000));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("GridFindings"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("错误"));

    QSignalSpy opened(&window, &DataCheckWindow::openFinding);
    // No row is picked beforehand, so Return has to work on the list as the finished check leaves
    // it.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    const Finding f = opened.at(0).at(0).value<Finding>();
    QCOMPARE(f.control, QStringLiteral("Edit_IDCARD"));
    const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
    // The view takes a double click on the row it was pressed on.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    // One more than before: the plain press and release must not open the finding as well as the
    // double click.
    QCOMPARE(opened.size(), 2);

    const QString path = m_dir->path() + QStringLiteral("/list.csv");
    // The path has to be queued before saveCsv() asks for it.
    m_prompt.fileAnswers.enqueue(path);
    window.saveCsv();
    QFile csv(path);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // The file starts with the UTF-8 byte order mark, followed at once by the quoted header.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"类别\",\"RYID\""));
    // Lines are parted by CR LF, and none follows the last one, which ends with the severity.
    QVERIFY(bytes.contains("\r\n\"3.") && bytes.endsWith("\"错误\""));

    // 打印所选: the selected rows' persons' registration sheets in one PDF file.
    const QString pdfPath = m_dir->path() + QStringLiteral("/sheets.pdf");
    m_prompt.fileAnswers.enqueue(pdfPath);
    // printSelected() works from the grid's selection, so the row is selected first.
    grid->selectRow(0);
    window.printSelected();
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

// A stored name that starts like a formula reaches the spreadsheet behind a ', quoted.
void TestDataCheck::listCsvKeepsStoredFormulasTexts()
{
    Finding f;
    f.rclx = 3;
    f.ryid = 7;
    f.name = QStringLiteral("=HYPERLINK(\"http://a.example/\",\"点此\")");
    f.idCard = QStringLiteral("-1+2");
    FindingListModel model;
    model.setFindings({f});
    const QByteArray csv = model.toCsv();
    QVERIFY(csv.startsWith(SpreadsheetBom));
    QVERIFY2(csv.contains(",\"7\",\"'=HYPERLINK(\"\"http://a.example/\"\",\"\"点此\"\")\",\"'-1+2\","),
             csv.constData());
}

QTEST_MAIN(TestDataCheck)
#include "tst_datacheck.moc"
