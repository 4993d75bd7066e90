/*
 * Tests CheckIdentityNumber() with a table of hand-written cases and with thousands of generated
 * numbers. validNumber() builds a number from a listed province, random digits and a real date,
 * and mod112Check() supplies its last character by a second method, so an error in the code under
 * test is not repeated here. One generated test expects acceptance and the right birth date, the
 * other damages a valid number and expects refusal. The generator draws on ProvinceCodeList(), so
 * that list has a test of its own.
 */
#include "entry/IdentityNumber.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// ISO 7064 MOD 11-2 by its recursive definition, independent of the weight table.
QChar mod112Check(const QString &first17)
{
    // For 11010519491231002 the loop ends with p = 2, so the check value is (12 - 2) % 11 = 10,
    // written x. For 44052418800101001 it ends with p = 8, which gives 4.
    int p = 0;
    for (QChar c : first17)
        p = ((p + (c.unicode() - '0')) * 2) % 11;
    // p lies in 0 to 10, so 12 - p lies in 2 to 12; the modulo turns 11 into 0 and 12 into 1.
    const int check = (12 - p) % 11;
    return check == 10 ? QLatin1Char('x') : QLatin1Char(char('0' + check));
}

QString digits(QRandomGenerator &rng, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QLatin1Char(char('0' + rng.bounded(10)));
    return out;
}

struct Generated {
    QString number;
    QDate birth;
};

Generated validNumber(QRandomGenerator &rng)
{
    const QStringList &codes = ProvinceCodeList();
    // Offsets 0 to 44999 give dates from 1900-01-01 to 2023-03-16, on both sides of the year 2000
    // where generatedValid() stops making 15-digit forms.
    const QDate birth = QDate(1900, 1, 1).addDays(rng.bounded(45000));
    // Lengths 2 + 4 + 8 + 3 make the 17 characters that mod112Check() expects. Only the province
    // pair comes from the list; the four digits after it are random.
    const QString first17 = codes.at(rng.bounded(int(codes.size()))).left(2) + digits(rng, 4) +
                            birth.toString(QStringLiteral("yyyyMMdd")) + digits(rng, 3);
    return {first17 + mod112Check(first17), birth};
}

} // namespace

class TestIdentityNumber : public QObject {
    Q_OBJECT
private slots:
    void provinceCodes();
    void cases_data();
    void cases();
    void generatedValid();
    void generatedMutations();
};

void TestIdentityNumber::provinceCodes()
{
    const QStringList &codes = ProvinceCodeList();
    QCOMPARE(codes.size(), 34);
    QCOMPARE(codes.first(), QStringLiteral("110000"));
    QCOMPARE(codes.last(), QStringLiteral("820000"));
    // The prefixes are written out a second time, because numbers generated from the list could
    // not reveal a wrong entry in it. Each is padded to six digits, 11 to 110000, and the order
    // counts as well.
    const QString prefixes = QStringLiteral(
        "11 12 13 14 15 21 22 23 31 32 33 34 35 36 37 41 42 43 44 45 46 50 51 52 53 54 61 62 63 64 65 71 81 82");
    QStringList expected;
    for (const QString &p : prefixes.split(QLatin1Char(' ')))
        expected << p + QStringLiteral("0000");
    QCOMPARE(codes, expected);
}

void TestIdentityNumber::cases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<QDate>("birth");

    const QDate none = zeroDate();
    QTest::newRow("empty") << QString() << true << none;
    // Texts in this table that are neither 15 nor 18 bytes long are accepted unexamined, with
    // zeroDate() as the birth date.
    QTest::newRow("passport 9") << QStringLiteral("E50918273") << true << none;
    QTest::newRow("16 chars") << QStringLiteral("1101051949123100") << true << none;
    QTest::newRow("17 chars") << QStringLiteral("11010519491231002") << true << none;
    QTest::newRow("19 chars") << QStringLiteral("11010519491231002X1") << true << none;
    QTest::newRow("20 chars letters") << QStringLiteral("ABCDEFGHIJKLMNOPQRST") << true << none;
    QTest::newRow("18 digit check") << QStringLiteral("440524188001010014") << true << QDate(1880, 1, 1);
    QTest::newRow("18 check x") << QStringLiteral("11010519491231002x") << true << QDate(1949, 12, 31);
    QTest::newRow("18 check X") << QStringLiteral("11010519491231002X") << true << QDate(1949, 12, 31);
    QTest::newRow("18 x expected, 0 given") << QStringLiteral("110105194912310020") << false << QDate();
    QTest::newRow("18 x expected, Y given") << QStringLiteral("11010519491231002Y") << false << QDate();
    QTest::newRow("18 wrong check") << QStringLiteral("440524188001010015") << false << QDate();
    QTest::newRow("18 X where 4 expected") << QStringLiteral("44052418800101001X") << false << QDate();
    QTest::newRow("18 letter in body") << QStringLiteral("4405241880010100A4") << false << QDate();
    QTest::newRow("18 month 13") << QStringLiteral("110101199013071238") << false << QDate();
    QTest::newRow("18 February 30") << QStringLiteral("110101199002301234") << false << QDate();
    QTest::newRow("18 year 0000") << QStringLiteral("110101000001011234") << false << QDate();
    QTest::newRow("18 region 99") << QStringLiteral("990101199003071233") << false << QDate();
    QTest::newRow("18 region 16") << QStringLiteral("160101199003071233") << false << QDate();
    QTest::newRow("18 blanks inside") << QStringLiteral("11010519491231 02X") << false << QDate();
    // The two-digit year is read as 19yy: 84 gives the leap year 1984, while 85 gives 1985, which
    // has no February 29. This form has no check character, so region, date and digits are all
    // that can refuse it.
    QTest::newRow("15 leap 1984") << QStringLiteral("110101840229123") << true << QDate(1984, 2, 29);
    QTest::newRow("15 no leap 1985") << QStringLiteral("110101850229123") << false << QDate();
    QTest::newRow("15 plain") << QStringLiteral("320102850617561") << true << QDate(1985, 6, 17);
    QTest::newRow("15 month 00") << QStringLiteral("320102850017561") << false << QDate();
    QTest::newRow("15 region 99") << QStringLiteral("990102850617561") << false << QDate();
    QTest::newRow("15 passport letters") << QStringLiteral("G12345678901234") << false << QDate();
    QTest::newRow("15 letter at end") << QStringLiteral("32010285061756X") << false << QDate();
    // Lengths count GBK bytes: a Chinese character is two.
    QTest::newRow("8 Chinese = 16 bytes") << QStringLiteral("一二三四五六七八") << true << none;
    // Nine characters of two bytes make 18, so the text is judged as an identity number; counted
    // as nine characters it would pass like the passport above.
    QTest::newRow("9 Chinese = 18 bytes") << QStringLiteral("一二三四五六七八九") << false << QDate();
    QTest::newRow("7 Chinese + digit = 15 bytes") << QStringLiteral("1一二三四五六七") << false << QDate();
    QTest::newRow("11 + Chinese + 5 = 18 bytes") << QStringLiteral("11010519491中23100") << false << QDate();
}

void TestIdentityNumber::cases()
{
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    QFETCH(QDate, birth);
    const IdentityCheck result = CheckIdentityNumber(text);
    QCOMPARE(result.acceptable, acceptable);
    if (acceptable) {
        QCOMPARE(result.birthDate, birth);
        QVERIFY(result.message.isEmpty());
    } else {
        QCOMPARE(result.message, QStringLiteral("居民身份证号码输入无效！"));
    }
}

void TestIdentityNumber::generatedValid()
{
    QRandomGenerator rng(20261221);
    for (int i = 0; i < 3000; ++i) {
        const Generated g = validNumber(rng);
        const IdentityCheck result = CheckIdentityNumber(g.number);
        QVERIFY2(result.acceptable, qPrintable(g.number));
        QCOMPARE(result.birthDate, g.birth);
        // The check letter is accepted in either case.
        if (g.number.endsWith(QLatin1Char('x')))
            QVERIFY2(CheckIdentityNumber(g.number.toUpper()).acceptable, qPrintable(g.number));

        // The 15-digit form of the same person: region and serial digits, two-digit year.
        if (g.birth.year() < 2000) {
            // Drops the century at positions 6 and 7 and the check character, leaving 6 + 6 + 3 =
            // 15: 320102 19850617 561 becomes 320102850617561. Later births are left out because
            // the short form would put them in 19yy.
            const QString old = g.number.left(6) + g.number.mid(8, 6) + g.number.mid(14, 3);
            const IdentityCheck oldResult = CheckIdentityNumber(old);
            QVERIFY2(oldResult.acceptable, qPrintable(old));
            QCOMPARE(oldResult.birthDate, g.birth);
        }
    }
}

void TestIdentityNumber::generatedMutations()
{
    QRandomGenerator rng(4711);
    for (int i = 0; i < 3000; ++i) {
        const QString number = validNumber(rng).number;

        // Any single changed digit breaks the check character (or the region or date).
        QString changed = number;
        const int at = rng.bounded(17);
        const int old = changed.at(at).unicode() - '0';
        // Adds 1 to 9 modulo 10, so the new digit differs from the old: 7 can become 8, 9 or 0 to
        // 6, but not 7.
        changed[at] = QLatin1Char(char('0' + (old + 1 + rng.bounded(9)) % 10));
        QVERIFY2(!CheckIdentityNumber(changed).acceptable, qPrintable(changed));

        // Two different adjacent digits swapped.
        QString swapped = number;
        const int s = rng.bounded(16);
        // Swapping equal digits would leave the number valid. As s is at most 15, the check
        // character is not moved.
        if (swapped.at(s) != swapped.at(s + 1)) {
            std::swap(swapped[s], swapped[s + 1]);
            QVERIFY2(!CheckIdentityNumber(swapped).acceptable, qPrintable(swapped));
        }

        // Every other check character.
        const QString wrongChecks = QStringLiteral("0123456789xX");
        for (QChar c : wrongChecks) {
            // Both cases of the right character are skipped, since x and X are equally accepted.
            if (c.toLower() == number.at(17))
                continue;
            const QString wrong = number.left(17) + c;
            QVERIFY2(!CheckIdentityNumber(wrong).acceptable, qPrintable(wrong));
        }
    }
}

QTEST_GUILESS_MAIN(TestIdentityNumber)
#include "tst_identitynumber.moc"
