#include "store/SpreadsheetCsv.h"

#include <QTest>

class TestSpreadsheetCsv : public QObject {
    Q_OBJECT

private slots:
    void field_data();
    void field();
};

void TestSpreadsheetCsv::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("always");
    QTest::addColumn<QByteArray>("whenNeeded");
    QTest::newRow("plain") << QStringLiteral("张三") << QByteArray("\"张三\"") << QByteArray("张三");
    QTest::newRow("empty") << QString() << QByteArray("\"\"") << QByteArray();
    QTest::newRow("comma") << QStringLiteral("北京,海淀") << QByteArray("\"北京,海淀\"") << QByteArray("\"北京,海淀\"");
    QTest::newRow("quotes") << QStringLiteral("取得中国\"永久居留权\"") << QByteArray("\"取得中国\"\"永久居留权\"\"\"")
                            << QByteArray("\"取得中国\"\"永久居留权\"\"\"");
    QTest::newRow("line ends") << QStringLiteral("一\r\n二\n") << QByteArray("\"一\r\n二\n\"")
                               << QByteArray("\"一\r\n二\n\"");
    QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"http://a.example/\",\"点此\")")
                             << QByteArray("\"'=HYPERLINK(\"\"http://a.example/\"\",\"\"点此\"\")\"")
                             << QByteArray("\"'=HYPERLINK(\"\"http://a.example/\"\",\"\"点此\"\")\"");
    QTest::newRow("plus") << QStringLiteral("+1+2") << QByteArray("\"'+1+2\"") << QByteArray("'+1+2");
    QTest::newRow("minus") << QStringLiteral("-2+3") << QByteArray("\"'-2+3\"") << QByteArray("'-2+3");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QByteArray("\"'@SUM(A1)\"") << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << QStringLiteral("\t=1") << QByteArray("\"'\t=1\"") << QByteArray("'\t=1");
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << QByteArray("\"'\r=1\"") << QByteArray("\"'\r=1\"");
    QTest::newRow("formula sign inside") << QStringLiteral("a=1") << QByteArray("\"a=1\"") << QByteArray("a=1");
    // A signed number is no formula: a loss in a text column stays a number.
    QTest::newRow("negative number") << QStringLiteral("-12.5") << QByteArray("\"-12.5\"") << QByteArray("-12.5");
    QTest::newRow("signed exponent") << QStringLiteral("+1e-3") << QByteArray("\"+1e-3\"") << QByteArray("+1e-3");
    QTest::newRow("number then a line end")
        << QStringLiteral("-5\n") << QByteArray("\"'-5\n\"") << QByteArray("\"'-5\n\"");
    QTest::newRow("bare minus") << QStringLiteral("-") << QByteArray("\"'-\"") << QByteArray("'-");
}

void TestSpreadsheetCsv::field()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, always);
    QFETCH(QByteArray, whenNeeded);
    QCOMPARE(spreadsheetField(text), always);
    QCOMPARE(spreadsheetField(text, CsvQuoting::WhenNeeded), whenNeeded);
}

QTEST_GUILESS_MAIN(TestSpreadsheetCsv)
#include "tst_spreadsheetcsv.moc"
