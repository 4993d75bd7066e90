/*
 * Decides whether a number is acceptable and which birth date it carries. CheckIdentityNumber
 * sorts by byte length: 15 and 18 are checked for province, date and digits, and 18 also for its
 * check character, while other lengths are accepted with the zero date. Any failed test ends in
 * the same refusal.
 */
#include "entry/IdentityNumber.h"

#include "shell/GbkText.h"

namespace {

// Accepts ASCII digits only, which the arithmetic on character codes relies on. An empty view
// passes.
bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Reads fixed-width digits; -1 when any of them is not a digit.
int number(QStringView digits)
{
    if (!allDigits(digits))
        return -1;
    int value = 0;
    for (QChar c : digits)
        value = value * 10 + (c.unicode() - '0');
    return value;
}

IdentityCheck refused()
{
    return {false, QDate(), QStringLiteral("居民身份证号码输入无效！")};
}

} // namespace

const QStringList &ProvinceCodeList()
{
    static const QStringList codes = {
        QStringLiteral("110000"), QStringLiteral("120000"), QStringLiteral("130000"), QStringLiteral("140000"),
        QStringLiteral("150000"), QStringLiteral("210000"), QStringLiteral("220000"), QStringLiteral("230000"),
        QStringLiteral("310000"), QStringLiteral("320000"), QStringLiteral("330000"), QStringLiteral("340000"),
        QStringLiteral("350000"), QStringLiteral("360000"), QStringLiteral("370000"), QStringLiteral("410000"),
        QStringLiteral("420000"), QStringLiteral("430000"), QStringLiteral("440000"), QStringLiteral("450000"),
        QStringLiteral("460000"), QStringLiteral("500000"), QStringLiteral("510000"), QStringLiteral("520000"),
        QStringLiteral("530000"), QStringLiteral("540000"), QStringLiteral("610000"), QStringLiteral("620000"),
        QStringLiteral("630000"), QStringLiteral("640000"), QStringLiteral("650000"), QStringLiteral("710000"),
        QStringLiteral("810000"), QStringLiteral("820000"),
    };
    return codes;
}

IdentityCheck CheckIdentityNumber(const QString &text)
{
    const int length = gbkLength(text);
    if (length != 15 && length != 18)
        return {true, zeroDate(), QString()};
    // Same byte length as characters only for single-byte text; anything else is not a number.
    if (text.size() != length)
        return refused();

    // Only the first two characters are looked up: 110105 becomes 110000.
    if (!ProvinceCodeList().contains(text.left(2) + QStringLiteral("0000")))
        return refused();

    const QStringView view(text);
    if (length == 18) {
        const int year = number(view.mid(6, 4));
        const int month = number(view.mid(10, 2));
        const int day = number(view.mid(12, 2));
        // number gives -1 for non-digits, and QDate knows negative years, so the year needs its
        // own test.
        if (year < 1 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
            return refused();
        const QDate birth(year, month, day);
        // The sum below treats each of these characters as a digit, so this test must precede it.
        if (!allDigits(view.left(17)))
            return refused();
        static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += (view.at(i).unicode() - '0') * weights[i];
        // Indexed by the remainder, 0 to 10: a sum of 167 leaves 2 and expects x. Lowering the
        // last character lets X match too.
        static const char checks[] = "10x98765432";
        const QChar expected = QLatin1Char(checks[sum % 11]);
        if (view.at(17).toLower() != expected)
            return refused();
        return {true, birth, QString()};
    }

    const int year = number(view.mid(6, 2));
    const int month = number(view.mid(8, 2));
    const int day = number(view.mid(10, 2));
    // The short form has a two-digit year, so 85 means 1985. Here 00 is allowed and means 1900,
    // and only -1 is refused.
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(1900 + year, month, day))
        return refused();
    if (!allDigits(view))
        return refused();
    return {true, QDate(1900 + year, month, day), QString()};
}
