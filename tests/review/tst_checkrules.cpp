#include "review/CheckRules.h"

#include "export/CsvWriter.h"
#include "receive/CsvLineSplitter.h"
#include "tests/support/IdentityNumbers.h"

#include <QTest>

// Each rule: a finding and the near miss that is none.
class TestCheckRules : public QObject {
    Q_OBJECT

private slots:
    void identityNumber_data();
    void identityNumber();
    void ambiguousText_data();
    void ambiguousText();
    void ambiguousTextAgreesWithTheReceivingSplitter();
    void storedDates_data();
    void storedDates();
    void dates_data();
    void dates();
    void age_data();
    void age();
    void listedValues();
};

namespace {

// Rows in the date and age tables sit right on either side of this day, so moving it means moving
// them as well.
const QDate Today(2026, 12, 21);

// A man born 1980-01-01 (sequence digit 1) and a woman born 1985-06-15 (sequence digit 2).
QString man()
{
    // Seventeen characters go in: six for the area, eight for the birth date and three for the
    // sequence, odd for a man and even for a woman. The helper supplies the check character, which
    // lands at index 17.
    return validIdentityNumber(QStringLiteral("11010119800101001"));
}
QString woman()
{
    return validIdentityNumber(QStringLiteral("11010119850615002"));
}

} // namespace

void TestCheckRules::identityNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("problem"); // a word of the problem, empty for none

    QTest::newRow("sound 18") << man() << QDate(1980, 1, 1) << QStringLiteral("男") << QString();
    QTest::newRow("sound 18, woman") << woman() << QDate(1985, 6, 15) << QStringLiteral("女") << QString();
    QString wrongCheck = man();
    // Changing to 0, or to 1 if it was 0, always gives a character other than the right one, also
    // when that is X.
    wrongCheck[17] = wrongCheck.at(17) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("wrong check character") << wrongCheck << QDate(1980, 1, 1) << QStringLiteral("男")
                                           << QStringLiteral("无效");
    QTest::newRow("birth date differs") << man() << QDate(1980, 1, 2) << QStringLiteral("男")
                                        << QStringLiteral("1980-01-01 不符");
    QTest::newRow("sex differs") << man() << QDate(1980, 1, 1) << QStringLiteral("女") << QStringLiteral("性别");
    // The older form has a two-digit year and no check character: 110101, 800101, 002. The last
    // digit 2 is even, so the number says 女 against the given 男.
    QTest::newRow("sex differs, 15 digits")
        << QStringLiteral("110101800101002") << QDate(1980, 1, 1) << QStringLiteral("男") << QStringLiteral("“女”");
    QTest::newRow("15 digits sound") << QStringLiteral("110101800101001") << QDate(1980, 1, 1)
                                     << QStringLiteral("男") << QString();
    // 1899-12-30 stands for a date never entered, so it is not compared with the 1980-01-01 in the
    // number.
    QTest::newRow("birth never set: only the sex counts") << man() << QDate(1899, 12, 30) << QStringLiteral("男")
                                                          << QString();
    QTest::newRow("sex not given") << man() << QDate(1980, 1, 1) << QString() << QString();
    QTest::newRow("passport") << QStringLiteral("E50918273") << QDate(1970, 5, 5) << QStringLiteral("女") << QString();
    QTest::newRow("empty is the basic fields' rule") << QString() << QDate() << QString() << QString();
}

void TestCheckRules::identityNumber()
{
    QFETCH(QString, number);
    QFETCH(QDate, birth);
    QFETCH(QString, sex);
    QFETCH(QString, problem);
    const QString found = identityProblem(number, birth, sex);
    // The empty case needs its own branch: contains with an empty text is true for any finding and
    // would let a false alarm pass.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestCheckRules::ambiguousText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ambiguous");

    QTest::newRow("quote comma quote inside") << QStringLiteral("他说\"好\",\"行\"") << true;
    // The field is written between quotes, so a text ending in quote and comma forms the separator
    // quote, comma, quote with its own closing quote. One starting with comma and quote does the
    // same with the opening quote.
    QTest::newRow("ends with quote comma") << QStringLiteral("见\"附件\",") << true;
    QTest::newRow("starts with comma quote") << QStringLiteral(",\"附件\"说明") << true;
    QTest::newRow("only a quote and a comma") << QStringLiteral("\",") << true;
    QTest::newRow("a line feed between them is dropped") << QStringLiteral("甲\",\n\"乙") << true;
    QTest::newRow("trailing blanks are trimmed") << QStringLiteral("见\"附件\",   ") << true;
    QTest::newRow("comma alone") << QStringLiteral("甲,乙") << false;
    QTest::newRow("quotes without a comma beside") << QStringLiteral("\"甲\" , \"乙\"") << false;
    QTest::newRow("quote then comma inside") << QStringLiteral("甲\",乙") << false;
    QTest::newRow("comma then quote inside") << QStringLiteral("甲,\"乙") << false;
    QTest::newRow("blank after the pattern") << QStringLiteral("甲\",\" 乙") << false;
    QTest::newRow("blank before the pattern") << QStringLiteral("甲 \",\"乙") << false;
    QTest::newRow("a lone comma") << QStringLiteral(",") << false;
    // Between two texts the line reads "x",",,","y", which also cuts into three fields: "x"," then
    // nothing, then ","y". With a single comma the same cut gives only two fields, so the row
    // above is no finding.
    QTest::newRow("two commas: an empty field between") << QStringLiteral(",,") << true;
    QTest::newRow("a quoted text between two cuts") << QStringLiteral("甲\",\"乙\",\"丙") << true;
    QTest::newRow("full-width quotes") << QStringLiteral("他说“好”,“行”") << false;
}

void TestCheckRules::ambiguousText()
{
    QFETCH(QString, text);
    QFETCH(bool, ambiguous);
    // The rule works on bytes. In UTF-8 no byte of a Chinese character equals a quote, a comma or
    // a blank, so none can be mistaken for one.
    QCOMPARE(makesLineAmbiguous(text.toUtf8()), ambiguous);
}

// The writer's view and the receiving side's splitter agree on every text of up to seven
// characters drawn from a letter, a blank, a comma and a quote, each written between two texts.
void TestCheckRules::ambiguousTextAgreesWithTheReceivingSplitter()
{
    const QList<FieldForm> forms(3, FieldForm::Text);
    const char alphabet[] = {'a', ' ', ',', '"'};
    int ambiguous = 0;
    // The lengths together make 4 + 16 + ... + 16384 = 21844 texts.
    for (int length = 1; length <= 7; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= 4;
        for (int n = 0; n < combinations; ++n) {
            QByteArray text;
            // n is read as a number in base 4, lowest digit first, so each text of this length
            // comes up exactly once. For length 2, n = 6 gives the digits 2 and 1, a comma and a
            // blank.
            for (int i = 0, rest = n; i < length; ++i, rest /= 4)
                text += alphabet[rest % 4];
            QByteArray line("\"x\",");
            appendCsvText(line, text);
            line += ",\"y\"";
            const CsvSplit split = splitCsvLine(line, forms);
            // Only this status counts as a refusal; whether the split fields are right is not
            // looked at here.
            const bool refused = split.status == CsvSplit::Status::Ambiguous;
            if (refused != makesLineAmbiguous(text))
                QFAIL(qPrintable(QStringLiteral("[%1]: the splitter says %2").arg(QString::fromUtf8(text)).arg(refused)));
            ambiguous += refused;
        }
    }
    // Guards against an empty agreement, where neither side ever finds anything.
    QVERIFY(ambiguous > 0);
}

void TestCheckRules::storedDates_data()
{
    QTest::addColumn<QByteArray>("stored");

    for (const char *stored : {"2020-02-29", "2010-05-02 08:30:00", "0001-01-01", "9999-12-31", "1899-12-30",
                               "2021-02-29", "2020-04-31", "2020-13-01", "2020-00-10", "2020-01-00", "0000-01-01",
                               "2020/01/05", "2020-1-5 12", "+020-01-05", "2020-01-0x", "2020-01"})
        QTest::newRow(stored) << QByteArray(stored);
}

// What the check reads from a stored text is the date the format parser reads from it.
void TestCheckRules::storedDates()
{
    QFETCH(QByteArray, stored);
    const QDate parsed = stored.size() < 10
                             ? QDate()
                             : QDate::fromString(QString::fromLatin1(stored.first(10)), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(storedDate(stored), parsed);
    QCOMPARE(storedDate(stored).isValid(), parsed.isValid());
}

void TestCheckRules::dates_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<bool>("order");
    QTest::addColumn<bool>("future");
    QTest::addColumn<bool>("beforeBirth");

    QTest::newRow("start after end") << QByteArray("2010-05-02") << QByteArray("2010-05-01") << QDate(1980, 1, 1)
                                     << true << false << false;
    QTest::newRow("same day") << QByteArray("2010-05-01") << QByteArray("2010-05-01") << QDate(1980, 1, 1) << false
                              << false << false;
    // Today itself, 2026-12-21, is still allowed; the day after is the first that counts as
    // future.
    QTest::newRow("start tomorrow") << QByteArray("2026-12-22") << QByteArray() << QDate(1980, 1, 1) << false
                                    << true << false;
    QTest::newRow("start today") << QByteArray("2026-12-21") << QByteArray() << QDate(1980, 1, 1) << false << false
                                 << false;
    QTest::newRow("start the day before birth") << QByteArray("1979-12-31") << QByteArray("1990-01-01")
                                                << QDate(1980, 1, 1) << false << false << true;
    QTest::newRow("start on the birthday") << QByteArray("1980-01-01") << QByteArray() << QDate(1980, 1, 1) << false
                                           << false << false;
    QTest::newRow("birth never set") << QByteArray("1970-01-01") << QByteArray() << QDate(1899, 12, 30) << false
                                     << false << false;
    QTest::newRow("stored with a time") << QByteArray("2010-05-02 00:00:00") << QByteArray("2010-05-01 00:00:00")
                                        << QDate(1980, 1, 1) << true << false << false;
    QTest::newRow("no date") << QByteArray("abc") << QByteArray("2010-05-01") << QDate(1980, 1, 1) << false << false
                             << false;
}

void TestCheckRules::dates()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, end);
    QFETCH(QDate, birth);
    QFETCH(bool, order);
    QFETCH(bool, future);
    QFETCH(bool, beforeBirth);
    // The end date matters to the order alone; the other two rules are asked about the start only.
    QCOMPARE(!dateOrderProblem(start, end).isEmpty(), order);
    QCOMPARE(!futureDateProblem(start, Today).isEmpty(), future);
    QCOMPARE(!beforeBirthProblem(start, birth).isEmpty(), beforeBirth);
}

void TestCheckRules::age_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("problem");

    // 2026 - 2010 is 16, but the birthday on 22 December is still to come, so the age is 15. Both
    // limits are inclusive: exactly 16 and exactly 110 pass.
    QTest::newRow("16 tomorrow") << QDate(2010, 12, 22) << QStringLiteral("未满 16 岁（15 岁）");
    QTest::newRow("16 today") << QDate(2010, 12, 21) << QString();
    QTest::newRow("110 today") << QDate(1916, 12, 21) << QString();
    QTest::newRow("111 today") << QDate(1915, 12, 21) << QStringLiteral("超过 110 岁（111 岁）");
    QTest::newRow("never set") << QDate(1899, 12, 30) << QString();
    QTest::newRow("born in the future is the date rule's") << QDate(2027, 1, 1) << QString();
}

void TestCheckRules::age()
{
    QFETCH(QDate, birth);
    QFETCH(QString, problem);
    const QString found = ageProblem(birth, Today);
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestCheckRules::listedValues()
{
    const QStringList list{QStringLiteral("大学本科"), QStringLiteral("研究生")};
    QVERIFY(notListedProblem(QStringLiteral("大专"), list, QStringLiteral("数据字典")).contains(QStringLiteral("大专")));
    // Blanks around a value are ignored in the lookup, and an empty value is no finding.
    QCOMPARE(notListedProblem(QStringLiteral(" 研究生 "), list, QStringLiteral("数据字典")), QString());
    QCOMPARE(notListedProblem(QString(), list, QStringLiteral("数据字典")), QString());
}

QTEST_GUILESS_MAIN(TestCheckRules)
#include "tst_checkrules.moc"
