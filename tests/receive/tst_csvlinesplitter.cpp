/*
 * Checks how exported CSV lines are cut out of a byte stream and split into fields. Quotes inside
 * a text are not doubled, so a line can often be split in several ways; the tables of cases state
 * which lines have one split that fits the column forms, which stay ambiguous and which have none.
 * Further cases add widths and value lists, which choose between splits, and settledField(), which
 * recovers a field that the possible splits agree on. The line reader is fed the same bytes in
 * pieces of several sizes, and the last test ties the column rules to the real tables.
 */
#include "receive/CsvLineReader.h"
#include "receive/CsvLineSplitter.h"
#include "receive/ReceivingTables.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

using F = FieldForm;

// "~" stands for a null field in the expectations; any other text is the field's value.
QStringList shown(const CsvSplit &split)
{
    // A null field and an empty text would both turn into an empty string, so the null gets its
    // own sign and the comparison can tell them apart.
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
    void rulesChooseAmongSplits_data();
    void rulesChooseAmongSplits();
    void craftedLinesTakeLinearTime();
    void refusedLineNamesItsPerson();
    void readerCutsAtCrLfOnly_data();
    void readerCutsAtCrLfOnly();
    void readerNeverHoldsAnOverlongLine_data();
    void readerNeverHoldsAnOverlongLine();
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
    // Shared by the cases with three columns. The closing integer fixes the last cut: the field
    // after it must be a bare number, so doubt can remain only about the cut between the two
    // texts.
    const QList<FieldForm> idTextCat{F::Text, F::Text, F::Integer};

    QTest::newRow("plain") << QByteArray("\"Zhang\",,\"1980-01-01\",3") << QList<F>{F::Text, F::Text, F::Date, F::Integer}
                           << ok << QStringList{QStringLiteral("Zhang"), QStringLiteral("~"), QStringLiteral("1980-01-01"), QStringLiteral("3")};
    // The first field is a pair of quotes with nothing between, an empty text; the second has
    // nothing between its commas, which is null.
    QTest::newRow("empty text is not null")
        << QByteArray("\"\",,3") << idTextCat << ok << QStringList{QString(), QStringLiteral("~"), QStringLiteral("3")};
    QTest::newRow("carriage return and inner quote kept")
        << QByteArray("\"a\",\"say \"hi\"\rnow\",5") << idTextCat << ok
        << QStringList{QStringLiteral("a"), QStringLiteral("say \"hi\"\rnow"), QStringLiteral("5")};
    // Three commas offer one cut too many for three columns. Cutting at the inner comma would
    // leave "x without a closing quote, so the outer two commas are the one choice.
    QTest::newRow("comma inside a text, one honest split")
        << QByteArray("\"1\",\"x, y\",3") << idTextCat << ok << QStringList{QStringLiteral("1"), QStringLiteral("x, y"), QStringLiteral("3")};
    // Cutting after "a" instead would give a second field that begins with a blank rather than a
    // quote, which is not a text as the writer forms it. Without that blank, as in the next case,
    // both cuts work: 1 with a","b, or 1","a with b.
    QTest::newRow("quote-comma inside a text, the blank decides")
        << QByteArray("\"1\",\"a\", \"b\",3") << idTextCat << ok << QStringList{QStringLiteral("1"), QStringLiteral("a\", \"b"), QStringLiteral("3")};
    QTest::newRow("quote-comma-quote inside a text is ambiguous")
        << QByteArray("\"1\",\"a\",\"b\",3") << idTextCat << ambiguous << QStringList();
    // The date has to stand alone between two cuts, which fixes both of them and leaves x","y to
    // the last column.
    QTest::newRow("a date column settles the split")
        << QByteArray("\"1\",\"2001-02-03\",\"x\",\"y\"") << QList<F>{F::Text, F::Date, F::Text} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("2001-02-03"), QStringLiteral("x\",\"y")};
    // Two cuts out of three commas can be chosen in three ways, and each one yields three
    // well-formed texts.
    QTest::newRow("the same line over three texts is ambiguous")
        << QByteArray("\"1\",\"2001-02-03\",\"x\",\"y\"") << QList<F>{F::Text, F::Text, F::Text} << ambiguous
        << QStringList();
    QTest::newRow("date with time") << QByteArray("\"1\",0,\"2026-03-05 14:30:07\"")
                                    << QList<F>{F::Text, F::Integer, F::Date} << ok
                                    << QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2026-03-05 14:30:07")};
    // The last field would have to end in a quote, which no integer does, so no choice of cuts
    // helps.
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
    // One quote cannot both open and close a text; a text takes two at the least.
    QTest::newRow("lone quote") << QByteArray("\"1\",\",3") << idTextCat << none << QStringList();
    QTest::newRow("not UTF-8") << QByteArray("\"1\",\"\xff\",3") << idTextCat << bad << QStringList();
    // The length is given because the constructor would otherwise stop at the NUL byte: 3 for "1",
    // 5 for the second text, 1 for the number and 2 commas make 11.
    QTest::newRow("NUL byte") << QByteArray("\"1\",\"a\0b\",3", 11) << idTextCat << bad << QStringList();
    // The line reader lets a lone line feed through as part of a line, so it is the splitter that
    // has to refuse it.
    QTest::newRow("bare line feed") << QByteArray("\"1\",\"a\nb\",3") << idTextCat << bad << QStringList();
    QTest::newRow("Chinese text with commas")
        << QByteArray("\"110101198001010011\",\"北京,东城\",3") << idTextCat << ok
        << QStringList{QStringLiteral("110101198001010011"), QStringLiteral("北京,东城"), QStringLiteral("3")};
    QTest::newRow("any form, two honest splits")
        << QByteArray("\"a\",\"b\",\"c\"") << QList<F>{F::Any, F::Any} << ambiguous << QStringList();
    // Nine commas for four cuts, yet a comma between two plain letters can neither close one text
    // nor open the next, so a single split is left.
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
    // The reason is empty exactly when the split succeeded; a refused line must always say why.
    QCOMPARE(split.reason.isEmpty(), status == int(CsvSplit::Status::Ok));
    if (status == int(CsvSplit::Status::Ok))
        QCOMPARE(shown(split), fields);
}

void TestCsvLineSplitter::rulesChooseAmongSplits_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<FieldRule>>("rules");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fields");

    const int ok = int(CsvSplit::Status::Ok);
    const int ambiguous = int(CsvSplit::Status::Ambiguous);
    // The rules hold the list through a shared pointer. In a rule, a width of 0 sets no limit and
    // an empty third member means there is no list.
    const auto nations = std::make_shared<const QSet<QByteArray>>(QSet<QByteArray>{"汉族", "回族"});
    const QByteArray line("\"1\",\"a\",\"b\",3");
    QTest::newRow("forms alone leave two splits")
        << line << QList<FieldRule>{{F::Text, 0, {}}, {F::Text, 0, {}}, {F::Integer, 0, {}}} << ambiguous << QStringList();
    // "a","b" as one text takes five GBK bytes; a column of two cannot hold it.
    QTest::newRow("a width decides")
        << QByteArray("\"1\",\"a\",\"b\",\"c\",3")
        << QList<FieldRule>{{F::Text, 1, {}}, {F::Text, 2, {}}, {F::Text, 0, {}}, {F::Integer, 0, {}}} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b\",\"c"), QStringLiteral("3")};
    // Chinese characters count two bytes each (six in UTF-8): 备注 fits a width of four.
    QTest::newRow("GBK bytes, not UTF-8 bytes")
        << QByteArray("\"1\",\"备注\",\"说明\",\"x\",3")
        << QList<FieldRule>{{F::Text, 1, {}}, {F::Text, 4, {}}, {F::Text, 0, {}}, {F::Integer, 0, {}}} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("备注"), QStringLiteral("说明\",\"x"), QStringLiteral("3")};
    // The last cut is fixed, so the forms leave three splits, with 汉族, 汉族","x or x in the second
    // column. The middle one takes 8 GBK bytes and would fit the width of 10; the list is what
    // rules it out, along with x.
    QTest::newRow("a dictionary value decides between two")
        << QByteArray("\"1\",\"汉族\",\"x\",\"y\",3")
        << QList<FieldRule>{{F::Text, 0, {}}, {F::Text, 10, nations}, {F::Text, 0, {}}, {F::Integer, 0, {}}} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("汉族"), QStringLiteral("x\",\"y"), QStringLiteral("3")};
    // A value outside the list is no reason to refuse a line the forms split one way.
    QTest::newRow("a value outside the list, one split")
        << QByteArray("\"1\",\"满族\",\"x,y\",3")
        << QList<FieldRule>{{F::Text, 0, {}}, {F::Text, 10, nations}, {F::Text, 0, {}}, {F::Integer, 0, {}}} << ok
        << QStringList{QStringLiteral("1"), QStringLiteral("满族"), QStringLiteral("x,y"), QStringLiteral("3")};
    // The longest joined text, such as a","b, takes 5 GBK bytes and fits each of the widths, so
    // all three splits survive and the line stays refused.
    QTest::newRow("widths leave two, still refused")
        << QByteArray("\"1\",\"a\",\"b\",\"c\",3")
        << QList<FieldRule>{{F::Text, 18, {}}, {F::Text, 20, {}}, {F::Text, 20, {}}, {F::Integer, 0, {}}} << ambiguous
        << QStringList();
}

// Widths and value lists only choose among the splits the forms allow: they never turn a
// line the forms split one way into a refusal.
void TestCsvLineSplitter::rulesChooseAmongSplits()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<FieldRule>, rules);
    QFETCH(int, status);
    QFETCH(QStringList, fields);

    const CsvSplit split = splitCsvLine(line, rules);
    QCOMPARE(int(split.status), status);
    if (status == int(CsvSplit::Status::Ok))
        QCOMPARE(shown(split), fields);
}

// Lines made to make a splitter try every pair of commas: 64,000 times "a",, takes well under
// a second (the time grows with the line's length only).
void TestCsvLineSplitter::craftedLinesTakeLinearTime()
{
    const ReceivingTable &table = *receivingTable(QStringLiteral("XX21.csv"));
    // Each round adds an "a" field and a null field, hence two more commas. With some 128,000
    // commas, trying them in pairs would take billions of steps.
    QByteArray crafted = "\"110101198001010011\",";
    for (int i = 0; i < 64000; ++i)
        crafted += "\"a\",,";
    crafted += "3";
    // Here the second text is a single run of a"," in which every repeat could be a cut or part of
    // the text, so the number of possible splits explodes while the line stays under 400 KB.
    QByteArray quoted = "\"110101198001010011\",\"";
    for (int i = 0; i < 64000; ++i)
        quoted += "a\",\"";
    quoted += "a\",3";
    for (const QByteArray &line : {crafted, quoted}) {
        QElapsedTimer timer;
        timer.start();
        const CsvSplit split = splitCsvLine(line, table.rules);
        // The answer is not looked at; the call is here because it runs on refused lines and its
        // time has to stay within the same bound.
        settledField(line, table.rules, table.categoryColumn);
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(split.status != CsvSplit::Status::BadBytes);
    }
}

// A refused line still names its person where every split agrees on the key columns.
void TestCsvLineSplitter::refusedLineNamesItsPerson()
{
    // The forms would let the first column take in the next text. That would be 18 + 3 + 4 = 25
    // GBK bytes, more than the width of 20, so the first cut is settled.
    const QList<FieldRule> rules{{F::Text, 20, {}}, {F::Text, 0, {}}, {F::Text, 0, {}}, {F::Integer, 0, {}}};
    const QByteArray line("\"110101198002020022\",\"获奖\",\"一等\",\"x\",3");
    QCOMPARE(int(splitCsvLine(line, rules).status), int(CsvSplit::Status::Ambiguous));
    // The width keeps the identity number from taking the text after it.
    QCOMPARE(settledField(line, rules, 0), QByteArray("110101198002020022"));
    QCOMPARE(settledField(line, rules, 3), QByteArray("3"));
    // The second column may be 获奖 or 获奖","一等, since nothing limits the two middle texts; the
    // splits disagree and no value is given.
    QCOMPARE(settledField(line, rules, 1), std::nullopt);
    // No split at all: nothing is settled.
    QCOMPARE(settledField(QByteArray("\"1\",x,3"), rules, 0), std::nullopt);
    // Splits that disagree on a field.
    QCOMPARE(settledField(QByteArray("\"a\",\"b\",\"c\""), QList<FieldRule>{{F::Text, 0, {}}, {F::Text, 0, {}}}, 0),
             std::nullopt);
}

void TestCsvLineSplitter::readerCutsAtCrLfOnly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("piece");
    QTest::addColumn<QStringList>("lines");

    // A lone carriage return and a lone line feed both stand inside quoted texts, and the last
    // line has no line end. finish() has to hand that last line over.
    const QByteArray file("h\r\n\"a\rb\",1\r\n\"c\nd\",2\r\n\"e\",3");
    const QStringList lines{QStringLiteral("h"), QStringLiteral("\"a\rb\",1"), QStringLiteral("\"c\nd\",2"), QStringLiteral("\"e\",3")};
    // Pieces of one byte always part a CR from its LF, so the reader must remember a CR between
    // two calls; 1000 holds the whole file in one call.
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
        // Lines are numbered from 1 without gaps: expected is raised before it is compared, so the
        // first line is checked against 1.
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

void TestCsvLineSplitter::readerNeverHoldsAnOverlongLine_data()
{
    QTest::addColumn<int>("piece");
    // The four small pieces are below the limit of 100 bytes set in the test, so a long line
    // builds up over many calls; the largest holds the whole file of 40,025 bytes.
    for (int piece : {1, 3, 7, 64, 100000})
        QTest::addRow("pieces of %d", piece) << piece;
}

// Lines longer than the limit come to the overlong sink with their first bytes and length, the
// lines around them as usual, whatever the pieces.
void TestCsvLineSplitter::readerNeverHoldsAnOverlongLine()
{
    QFETCH(int, piece);
    const QByteArray longLine(20000, 'x');
    // The second long line ends in an extra CR before its CR LF. That CR belongs to the line,
    // which is why its length comes out as 20001 and not 20000.
    const QByteArray file = "h\r\nshort\r\n" + longLine + "\r\n\"a\nb\"\r\n" + longLine + "\r" + "\r\nend";
    QStringList got;
    CsvLineReader reader(
        [&](qint64 number, QByteArrayView line) {
            got << QStringLiteral("%1:%2").arg(number).arg(QString::fromUtf8(line));
            return true;
        },
        100,
        [&](qint64 number, QByteArrayView start, qint64 length) {
            // The sink gets a bounded start and never the whole line. The last kept byte is left
            // out of the comparison with the run of x.
            if (start.size() > CsvLineReader::kKeptBytes || !longLine.startsWith(start.first(start.size() - 1)))
                return false;
            got << QStringLiteral("%1:long %2").arg(number).arg(length);
            return true;
        });
    for (qsizetype at = 0; at < file.size(); at += piece)
        QVERIFY(reader.feed(QByteArrayView(file).sliced(at, qMin<qsizetype>(piece, file.size() - at))));
    QVERIFY(reader.finish());
    QCOMPARE(got, (QStringList{QStringLiteral("1:h"), QStringLiteral("2:short"), QStringLiteral("3:long 20000"),
                               QStringLiteral("4:\"a\nb\""), QStringLiteral("5:long 20001"), QStringLiteral("6:end")}));
}

// The forms come from the sender's schema: a wrong form would refuse good lines or let
// ambiguous ones through.
void TestCsvLineSplitter::tablesFollowTheFileSet()
{
    const QList<ReceivingTable> &tables = receivingTables();
    QCOMPARE(tables.size(), 30);
    for (const ReceivingTable &table : tables) {
        // Columns, forms and rules are read side by side by index, so lists of different lengths
        // would apply a rule to the wrong column.
        QCOMPARE(table.forms.size(), table.columns.size());
        QCOMPARE(table.rules.size(), table.columns.size());
        // Code elsewhere in these tests takes the identity number and the category by these
        // indexes; the identity number comes first in each table.
        QVERIFY2(table.idcardColumn == 0, qPrintable(table.fileName));
        QVERIFY2(table.categoryColumn > 0, qPrintable(table.fileName));
        QCOMPARE(table.forms.at(table.categoryColumn), FieldForm::Integer);
        // Any accepts more than one form and so settles less; each real column must have a
        // definite one.
        QVERIFY2(!table.forms.contains(FieldForm::Any), qPrintable(table.fileName));
    }
    // The spelling differs in case on purpose: file names are looked up without regard to case,
    // and a name outside the set, as XX31.csv below, gives null.
    const ReceivingTable *log = receivingTable(QStringLiteral("xx24.CSV"));
    QVERIFY(log);
    QCOMPARE(log->name, QStringLiteral("xx24"));
    QCOMPARE(log->forms, (QList<F>{F::Text, F::Integer, F::Text, F::Text, F::Text, F::Integer, F::Date, F::Text}));
    const ReceivingTable *basic = receivingTable(QStringLiteral("XX8.csv"));
    QCOMPARE(basic->columns.at(38), QStringLiteral("e_mail"));
    QCOMPARE(basic->forms.at(5), F::Date);
    QVERIFY(!receivingTable(QStringLiteral("XX31.csv")));
    // Widths and lists from the sender's schema and the delivered lists.
    QCOMPARE(basic->rules.at(0).maxGbkBytes, 20);
    const FieldRule &nation = basic->rules.at(basic->columns.indexOf(QStringLiteral("mz")));
    QVERIFY(nation.values && nation.values->contains(QByteArray("汉族")));
    const FieldRule &origin = basic->rules.at(basic->columns.indexOf(QStringLiteral("jg")));
    QVERIFY(origin.values && origin.values->contains(QByteArray("北京 东城区")));
    // A line limit derived too small would put good lines of this wide table aside as overlong.
    QVERIFY(basic->maxLineBytes > 1000);
}

QTEST_APPLESS_MAIN(TestCsvLineSplitter)
#include "tst_csvlinesplitter.moc"
