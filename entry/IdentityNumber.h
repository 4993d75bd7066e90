#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The birth date a number of another length yields, and the picker's empty value.
inline QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

struct IdentityCheck {
    bool acceptable = false;
    // For an acceptable 15- or 18-character number the date it carries; zeroDate() for
    // other lengths. Meaningless when not acceptable.
    QDate birthDate;
    // "居民身份证号码输入无效！" when not acceptable, else empty.
    QString message;
};

// Pure check of an (already trimmed) identity, passport or permit number. Lengths count
// GBK bytes; only 15 and 18 are checked as resident identity card numbers.
IdentityCheck CheckIdentityNumber(const QString &text);

// The 34 province-level region codes ("110000" ...), in their fixed order.
const QStringList &ProvinceCodeList();
