#include "review/CheckRules.h"

#include "entry/IdentityNumber.h"
#include "export/CsvWriter.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// As toString("yyyy-MM-dd") writes it; the format's own parser costs more than the rest of a
// value's questions, and a store holds millions of dates.
QString formatted(const QDate &date)
{
    if (date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

// The digits at [from, from + count) as a number; -1 when one is no digit.
int digitsAt(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text.at(i) < '0' || text.at(i) > '9')
            return -1;
        value = value * 10 + (text.at(i) - '0');
    }
    return value;
}

} // namespace

QString identityProblem(const QString &idCard, const QDate &birthDate, const QString &sex)
{
    const QString number = idCard.trimmed();
    if (number.isEmpty())
        return {};
    const IdentityCheck check = CheckIdentityNumber(number);
    if (!check.acceptable)
        return QStringLiteral("身份证号码无效（地区码、出生日期或校验位不对）");
    if (number.size() != 15 && number.size() != 18)
        return {};
    if (!isUnsetBirthDate(birthDate) && check.birthDate != birthDate) {
        return QStringLiteral("出生日期 %1 与身份证号码中的 %2 不符")
            .arg(formatted(birthDate), formatted(check.birthDate));
    }
    // The sequence digit before the check character (the last digit of a 15-digit number):
    // odd for a man, even for a woman.
    const int digit = number.at(number.size() == 18 ? 16 : 14).digitValue();
    const QString numberSex = digit % 2 ? QStringLiteral("男") : QStringLiteral("女");
    const QString stored = sex.trimmed();
    if ((stored == QStringLiteral("男") || stored == QStringLiteral("女")) && stored != numberSex)
        return QStringLiteral("性别“%1”与身份证号码中的“%2”不符").arg(stored, numberSex);
    return {};
}

bool makesLineAmbiguous(QByteArrayView utf8)
{
    if (!utf8.contains(','))
        return false;
    QByteArray field;
    appendCsvText(field, utf8);
    const qsizetype n = field.size();
    // The line can be cut at commas of the field itself: the piece before the first such comma
    // either stands as the field or joins the field before it (it then has to end in a quote),
    // the piece after the last one stands as the field or joins the field after it (it then has
    // to start with one), and with two cuts what lies between stands as the field, empty or
    // quoted. A field of the writer has no byte <= 32 just inside its quotes.
    const auto endsQuoted = [&](qsizetype comma) {
        return field.at(comma - 1) == '"' && (comma == 1 || !isBlank(field.at(comma - 2)));
    };
    const auto startsQuoted = [&](qsizetype comma) {
        return field.at(comma + 1) == '"' && (comma + 2 == n || !isBlank(field.at(comma + 2)));
    };
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (field.at(i) != ',')
            continue;
        const bool leftStands = i >= 2 && endsQuoted(i);
        const bool rightStands = i + 2 < n && startsQuoted(i);
        if ((leftStands && startsQuoted(i)) || (endsQuoted(i) && rightStands))
            return true;
        if (!endsQuoted(i))
            continue;
        for (qsizetype j = i + 1; j + 1 < n; ++j) {
            if (field.at(j) != ',' || !startsQuoted(j))
                continue;
            const bool middleEmpty = j == i + 1;
            const bool middleQuoted = j - i >= 3 && field.at(i + 1) == '"' && field.at(j - 1) == '"' &&
                                      (j - i == 3 || (!isBlank(field.at(i + 2)) && !isBlank(field.at(j - 2))));
            if (middleEmpty || middleQuoted)
                return true;
        }
    }
    return false;
}

QString ambiguousTextProblem()
{
    return QStringLiteral("文字中的英文引号紧挨着逗号（\",\"），接收方无法正确拆分此人的数据行；请改用中文引号“ ”");
}

QDate storedDate(QByteArrayView stored)
{
    if (stored.size() < 10)
        return {};
    const QByteArrayView date = stored.first(10);
    const int year = digitsAt(date, 0, 4);
    const int month = digitsAt(date, 5, 2);
    const int day = digitsAt(date, 8, 2);
    // The common shape read by hand, to the same dates the format's parser gives.
    if (year >= 0 && month >= 0 && day >= 0 && date.at(4) == '-' && date.at(7) == '-')
        return QDate(year, month, day);
    return QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-dd"));
}

bool isUnsetBirthDate(const QDate &birthDate)
{
    return !birthDate.isValid() || birthDate == zeroDate();
}

QString dateOrderProblem(QByteArrayView start, QByteArrayView end)
{
    const QDate from = storedDate(start);
    const QDate to = storedDate(end);
    if (!from.isValid() || !to.isValid() || from <= to)
        return {};
    return QStringLiteral("起始日期 %1 晚于终止日期 %2").arg(formatted(from), formatted(to));
}

QString futureDateProblem(QByteArrayView date, const QDate &today)
{
    const QDate d = storedDate(date);
    if (!d.isValid() || d <= today)
        return {};
    return QStringLiteral("日期 %1 晚于今天").arg(formatted(d));
}

QString beforeBirthProblem(QByteArrayView start, const QDate &birthDate)
{
    const QDate d = storedDate(start);
    if (!d.isValid() || isUnsetBirthDate(birthDate) || d >= birthDate)
        return {};
    return QStringLiteral("起始日期 %1 早于出生日期 %2").arg(formatted(d), formatted(birthDate));
}

QString ageProblem(const QDate &birthDate, const QDate &today)
{
    if (isUnsetBirthDate(birthDate) || birthDate > today)
        return {};
    int age = today.year() - birthDate.year();
    if (today.month() < birthDate.month() || (today.month() == birthDate.month() && today.day() < birthDate.day()))
        --age;
    if (age < 16)
        return QStringLiteral("按出生日期今天未满 16 岁（%1 岁）").arg(age);
    if (age > 110)
        return QStringLiteral("按出生日期今天已超过 110 岁（%1 岁）").arg(age);
    return {};
}

QString notListedProblem(const QString &value, const QStringList &sortedList, const QString &listName)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || std::binary_search(sortedList.begin(), sortedList.end(), v))
        return {};
    return QStringLiteral("“%1”已不在%2中").arg(v, listName);
}
