#include "receive/CsvLineSplitter.h"

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool digitsAt(QByteArrayView s, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(s.at(i)))
            return false;
    }
    return true;
}

bool isQuoted(QByteArrayView field)
{
    return field.size() >= 2 && field.front() == '"' && field.back() == '"';
}

// The writer trims bytes <= 32 from both ends of a text before quoting it.
bool isText(QByteArrayView field)
{
    if (!isQuoted(field))
        return false;
    if (field.size() == 2)
        return true;
    return static_cast<unsigned char>(field.at(1)) > 32 && static_cast<unsigned char>(field.at(field.size() - 2)) > 32;
}

bool isDate(QByteArrayView field)
{
    if (!isQuoted(field) || (field.size() != 12 && field.size() != 21))
        return false;
    const QByteArrayView d = field.sliced(1, field.size() - 2);
    if (!digitsAt(d, 0, 4) || d.at(4) != '-' || !digitsAt(d, 5, 2) || d.at(7) != '-' || !digitsAt(d, 8, 2))
        return false;
    return d.size() == 10 || (d.at(10) == ' ' && digitsAt(d, 11, 2) && d.at(13) == ':' && digitsAt(d, 14, 2) &&
                              d.at(16) == ':' && digitsAt(d, 17, 2));
}

bool isInteger(QByteArrayView field)
{
    qsizetype i = field.startsWith('-') ? 1 : 0;
    if (i >= field.size())
        return false;
    for (; i < field.size(); ++i) {
        if (!isDigit(field.at(i)))
            return false;
    }
    return true;
}

// [-]digits[.digits][e(+|-)digits], or inf / nan as %g writes them.
bool isReal(QByteArrayView field)
{
    QByteArrayView s = field.startsWith('-') ? field.sliced(1) : field;
    if (s == "inf" || s == "nan")
        return true;
    qsizetype i = 0;
    auto run = [&] {
        const qsizetype from = i;
        while (i < s.size() && isDigit(s.at(i)))
            ++i;
        return i > from;
    };
    if (!run())
        return false;
    if (i < s.size() && s.at(i) == '.') {
        ++i;
        if (!run())
            return false;
    }
    if (i < s.size() && s.at(i) == 'e') {
        ++i;
        if (i >= s.size() || (s.at(i) != '+' && s.at(i) != '-'))
            return false;
        ++i;
        if (!run())
            return false;
    }
    return i == s.size();
}

bool fits(QByteArrayView field, FieldForm form)
{
    if (field.isEmpty())
        return true;
    switch (form) {
    case FieldForm::Text:
        return isText(field);
    case FieldForm::Date:
        return isDate(field);
    case FieldForm::Integer:
        return isInteger(field);
    case FieldForm::Real:
        return isInteger(field) || isReal(field);
    case FieldForm::Any:
        return isText(field) || isReal(field);
    }
    return false;
}

// Only a quoted field can hold a comma; a bare one spans a single gap between commas.
bool mayHoldCommas(FieldForm form)
{
    return form == FieldForm::Text || form == FieldForm::Any;
}

CsvField fieldOf(QByteArrayView field)
{
    if (field.isEmpty())
        return {};
    if (field.front() == '"')
        return {field.sliced(1, field.size() - 2), false};
    return {field, false};
}

CsvSplit refused(CsvSplit::Status status, const QString &reason)
{
    CsvSplit split;
    split.status = status;
    split.reason = reason;
    return split;
}

} // namespace

CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldForm> &forms)
{
    const qsizetype n = forms.size();
    if (line.contains('\0'))
        return refused(CsvSplit::Status::BadBytes, QStringLiteral("该行含有 NUL 字节"));
    if (line.contains('\n'))
        return refused(CsvSplit::Status::BadBytes, QStringLiteral("该行含有不带回车符的换行符"));
    if (!line.isValidUtf8())
        return refused(CsvSplit::Status::BadBytes, QStringLiteral("该行不是 UTF-8 文本"));

    // Boundaries: -1, every comma, the end of the line.
    std::vector<qsizetype> cuts;
    cuts.push_back(-1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == ',')
            cuts.push_back(i);
    }
    cuts.push_back(line.size());
    const qsizetype gaps = qsizetype(cuts.size()) - 1;
    auto span = [&](size_t from, size_t to) { return line.sliced(cuts[from] + 1, cuts[to] - cuts[from] - 1); };

    if (gaps < n) {
        return refused(CsvSplit::Status::NoSplit,
                       QStringLiteral("该行只有 %1 个字段，表头有 %2 个").arg(gaps).arg(n));
    }
    if (gaps == n) {
        // The common case: as many fields as commas allow, so only one split to check.
        CsvSplit split;
        split.fields.reserve(n);
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArrayView field = span(size_t(k), size_t(k + 1));
            if (!fits(field, forms.at(k))) {
                return refused(CsvSplit::Status::NoSplit,
                               QStringLiteral("第 %1 个字段不是导出程序对该列的写法").arg(k + 1));
            }
            split.fields.append(fieldOf(field));
        }
        split.status = CsvSplit::Status::Ok;
        return split;
    }

    // More commas than separators: count the splits (up to two) over the boundaries.
    // ways[k][b]: splits of the first k fields that end at boundary b; from[k][b] the boundary
    // where the k-th field began on the first such split.
    const size_t width = cuts.size();
    std::vector<unsigned char> ways(size_t(n + 1) * width, 0);
    std::vector<qsizetype> from(size_t(n + 1) * width, -1);
    auto at = [width](qsizetype k, size_t b) { return size_t(k) * width + b; };
    ways[at(0, 0)] = 1;
    for (qsizetype k = 0; k < n; ++k) {
        const FieldForm form = forms.at(k);
        // The fields after this one need at least one gap each.
        const size_t last = width - 1 - size_t(n - k - 1);
        for (size_t b = size_t(k); b < last; ++b) {
            const unsigned char w = ways[at(k, b)];
            if (!w)
                continue;
            const size_t end = mayHoldCommas(form) ? last : b + 1;
            for (size_t e = b + 1; e <= end; ++e) {
                if (!fits(span(b, e), form))
                    continue;
                unsigned char &target = ways[at(k + 1, e)];
                if (!target)
                    from[at(k + 1, e)] = qsizetype(b);
                target = static_cast<unsigned char>(target + w > 2 ? 2 : target + w);
            }
        }
    }
    const unsigned char total = ways[at(n, width - 1)];
    if (total == 0) {
        return refused(CsvSplit::Status::NoSplit,
                       QStringLiteral("无法按导出程序的写法拆分为 %1 个字段").arg(n));
    }
    if (total > 1) {
        return refused(CsvSplit::Status::Ambiguous,
                       QStringLiteral("按导出程序的写法拆分为 %1 个字段的方式不止一种，无法确定").arg(n));
    }
    CsvSplit split;
    split.fields.resize(n);
    size_t b = width - 1;
    for (qsizetype k = n; k > 0; --k) {
        const size_t begin = size_t(from[at(k, b)]);
        split.fields[k - 1] = fieldOf(span(begin, b));
        b = begin;
    }
    split.status = CsvSplit::Status::Ok;
    return split;
}
