#include "receive/CsvLineReader.h"
#include "receive/CsvLineSplitter.h"
#include "receive/ReceivingTables.h"

#include <QTest>

namespace {

using F = FieldForm;

// "~" stands for a null field in the expectations; any other text is the field's value.
QStringList shown(const CsvSplit &split)
{
    QStringList out;
    for (const CsvField &field : split.fields)
        out << (field.isNull ? QStringLiteral("~") : QString::fromUtf8(field.value));
    return out;
}

} // namespace

class TestCsvLineSplitter : public QObject {
    Q_OBJECT

private slots:
    void splits_data();
    void splits();
    void readerCutsAtCrLfOnly_data();
    void readerCutsAtCrLfOnly();
    void tablesFollowTheFileSet();
};

void TestCsvLineSplitter::splits_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<FieldForm>>("forms");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fields");

    const int ok = int(CsvSplit::Status::Ok);
    const int ambiguous = int(CsvSplit::Status::Ambiguous);
    const int none = int(CsvSplit::Status::NoSplit);
    const int bad = int(CsvSplit::Status::BadBytes);
    const QList<FieldForm> idTextCat{F::Text, F::Text, F::Integer};

    QTest::newRow("plain") << QByteArray("\"Zhang\",,\"1980-01-01\",3") << QList<F>{F::Text, F::Text, F::Date, F::Integer}
                           << ok << QStringList{QStringLiteral("Zhang"), QStringLiteral("~"), QStringLiteral("1980-01-01"), QStringLiteral("3")};
    QTest::newRow("empty text is not null")
        << QByteArray("\"\",,3") << idTextCat << ok << QStringList{QString(), QStringLiteral("~"), QStringLiteral("3")};
    QTest::newRow("carriage return and inner quote kept")
        << QByteArray("\"a\",\"say \"hi\"\rnow\",5") << idTextCat << ok
        << QStringList{QStringLiteral("a"), QStringLiteral("say \"hi\"\rnow"), QStringLiteral("5")};
    QTest::newRow("comma inside a text, one honest split")
        << QByteArray("\"1\",\"x, y\",3") << idTextCat << ok << QStringList{QStringLiteral("1"), QStringLiteral("x, y"), QStringLiteral("3")};
    QTest::newRow("quote-comma inside a text, the blank decides")
        << QByteArray("\"1\",\"a\", \"b\",3") << idTextCat << ok << QStringList{QStringLiteral("1"), QStringLiteral("a\", \"b"), QStringLiteral("3")};
    QTest::newRow("quote-comma-quote inside a text is ambiguous")
        << QByteArray("\"1\",\"a\",\"b\",3") << idTextCat << ambiguous << QStringList();
    QTest::newRow("a date column settles the split")
        << QByteArray("\"1\",\"2001-02-03\",\"x\",\"y\"") << QList<F>{F::Text, F::Date, F::Text} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("2001-02-03"), QStringLiteral("x\",\"y")};
    QTest::newRow("the same line over three texts is ambiguous")
        << QByteArray("\"1\",\"2001-02-03\",\"x\",\"y\"") << QList<F>{F::Text, F::Text, F::Text} << ambiguous
        << QStringList();
    QTest::newRow("date with time") << QByteArray("\"1\",0,\"2026-03-05 14:30:07\"")
                                    << QList<F>{F::Text, F::Integer, F::Date} << ok
                                    << QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2026-03-05 14:30:07")};
    QTest::newRow("integer column takes no text") << QByteArray("\"1\",\"a\",\"3\"") << idTextCat << none << QStringList();
    QTest::newRow("negative integer and real") << QByteArray("-12,1.5e+20,-0.25")
                                               << QList<F>{F::Integer, F::Real, F::Real} << ok
                                               << QStringList{QStringLiteral("-12"), QStringLiteral("1.5e+20"), QStringLiteral("-0.25")};
    QTest::newRow("too few fields") << QByteArray("\"1\",3") << idTextCat << none << QStringList();
    QTest::newRow("too many fields") << QByteArray("\"1\",\"a\",3,4") << idTextCat << none << QStringList();
    QTest::newRow("unquoted text is not the writer's")
        << QByteArray("\"1\",abc,3") << idTextCat << none << QStringList();
    QTest::newRow("a text the writer would have trimmed")
        << QByteArray("\"1\",\" a\",3") << idTextCat << none << QStringList();
    QTest::newRow("lone quote") << QByteArray("\"1\",\",3") << idTextCat << none << QStringList();
    QTest::newRow("not UTF-8") << QByteArray("\"1\",\"\xff\",3") << idTextCat << bad << QStringList();
    QTest::newRow("NUL byte") << QByteArray("\"1\",\"a\0b\",3", 11) << idTextCat << bad << QStringList();
    QTest::newRow("bare line feed") << QByteArray("\"1\",\"a\nb\",3") << idTextCat << bad << QStringList();
    QTest::newRow("Chinese text with commas")
        << QByteArray("\"110101198001010011\",\"北京,东城\",3") << idTextCat << ok
        << QStringList{QStringLiteral("110101198001010011"), QStringLiteral("北京,东城"), QStringLiteral("3")};
    QTest::newRow("any form, two honest splits")
        << QByteArray("\"a\",\"b\",\"c\"") << QList<F>{F::Any, F::Any} << ambiguous << QStringList();
    QTest::newRow("many commas, one split")
        << QByteArray("\"1\",\"a,b,c,d,e\",,\"x,y\",7") << QList<F>{F::Text, F::Text, F::Text, F::Text, F::Integer}
        << ok << QStringList{QStringLiteral("1"), QStringLiteral("a,b,c,d,e"), QStringLiteral("~"), QStringLiteral("x,y"), QStringLiteral("7")};
}

void TestCsvLineSplitter::splits()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<FieldForm>, forms);
    QFETCH(int, status);
    QFETCH(QStringList, fields);

    const CsvSplit split = splitCsvLine(line, forms);
    QCOMPARE(int(split.status), status);
    QCOMPARE(split.reason.isEmpty(), status == int(CsvSplit::Status::Ok));
    if (status == int(CsvSplit::Status::Ok))
        QCOMPARE(shown(split), fields);
}

void TestCsvLineSplitter::readerCutsAtCrLfOnly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QStringList>("lines");

    const QByteArray file("h\r\n\"a\rb\",1\r\n\"c\nd\",2\r\n\"e\",3");
    const QStringList lines{QStringLiteral("h"), QStringLiteral("\"a\rb\",1"), QStringLiteral("\"c\nd\",2"), QStringLiteral("\"e\",3")};
    for (int piece : {1, 2, 3, 5, 1000})
        QTest::addRow("pieces of %d", piece) << file << piece << lines;
    QTest::newRow("empty file") << QByteArray() << 4 << QStringList();
    QTest::newRow("final CR LF leaves an empty last line")
        << QByteArray("h\r\nx\r\n") << 2 << QStringList{QStringLiteral("h"), QStringLiteral("x"), QString()};
}

void TestCsvLineSplitter::readerCutsAtCrLfOnly()
{
    QFETCH(QByteArray, file);
    QFETCH(int, piece);
    QFETCH(QStringList, lines);

    QStringList got;
    qint64 expected = 0;
    CsvLineReader reader([&](qint64 number, QByteArrayView line) {
        if (number != ++expected)
            return false;
        got << QString::fromUtf8(line);
        return true;
    });
    for (qsizetype at = 0; at < file.size(); at += piece)
        QVERIFY(reader.feed(QByteArrayView(file).sliced(at, qMin<qsizetype>(piece, file.size() - at))));
    QVERIFY(reader.finish());
    QCOMPARE(got, lines);
}

// The forms come from the sender's schema: a wrong form would refuse good lines or let
// ambiguous ones through.
void TestCsvLineSplitter::tablesFollowTheFileSet()
{
    const QList<ReceivingTable> &tables = receivingTables();
    QCOMPARE(tables.size(), 30);
    for (const ReceivingTable &table : tables) {
        QCOMPARE(table.forms.size(), table.columns.size());
        QVERIFY2(table.idcardColumn == 0, qPrintable(table.fileName));
        QVERIFY2(table.categoryColumn > 0, qPrintable(table.fileName));
        QCOMPARE(table.forms.at(table.categoryColumn), FieldForm::Integer);
        QVERIFY2(!table.forms.contains(FieldForm::Any), qPrintable(table.fileName));
    }
    const ReceivingTable *log = receivingTable(QStringLiteral("xx24.CSV"));
    QVERIFY(log);
    QCOMPARE(log->name, QStringLiteral("xx24"));
    QCOMPARE(log->forms, (QList<F>{F::Text, F::Integer, F::Text, F::Text, F::Text, F::Integer, F::Date, F::Text}));
    const ReceivingTable *basic = receivingTable(QStringLiteral("XX8.csv"));
    QCOMPARE(basic->columns.at(38), QStringLiteral("e_mail"));
    QCOMPARE(basic->forms.at(5), F::Date);
    QVERIFY(!receivingTable(QStringLiteral("XX31.csv")));
}

QTEST_APPLESS_MAIN(TestCsvLineSplitter)
#include "tst_csvlinesplitter.moc"
