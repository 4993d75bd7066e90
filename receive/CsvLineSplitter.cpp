#include "receive/CsvLineSplitter.h"

#include <QByteArray>
#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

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

bool fitsForm(QByteArrayView field, FieldForm form)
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

// The constraints a split is counted under: the forms alone first; the widths, then the value
// lists, only where the forms leave more than one split.
enum class Tier { Forms, Widths, Values };

// Bytes a character takes in GBK, as the sender's entry limits count them; a character GBK
// lacks becomes one replacement byte there.
int gbkWeight(char32_t c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0x4E00 && c <= 0x9FA5)
        return 2;
    static thread_local QHash<char32_t, int> known;
    const auto found = known.constFind(c);
    if (found != known.cend())
        return *found;
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
    const int weight = std::clamp(int(bytes.size()), 1, 2);
    known.insert(c, weight);
    return weight;
}

// Counts the splits of a line field by field over the gaps between its commas. A bare field
// takes one gap; a quoted text may take several, and for each end the starts it may come from
// form one window that only moves on, so each field costs time linear in the line's length.
class Splits {
public:
    // Past this many counts a line is refused instead of being split: only a crafted line has
    // tens of thousands of commas, and the counts must not take the memory of the load.
    static constexpr qsizetype kMaxCells = qsizetype(16) << 20;

    Splits(QByteArrayView line, const QList<FieldRule> &rules)
        : m_line(line)
        , m_rules(rules)
    {
        m_cuts.push_back(-1);
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == ',')
                m_cuts.push_back(i);
        }
        m_cuts.push_back(line.size());
        m_last = m_cuts.size() - 1;
    }

    qsizetype gaps() const { return qsizetype(m_last); }
    bool tooLarge() const { return qsizetype(m_rules.size() + 1) * qsizetype(m_cuts.size()) > kMaxCells; }
    QByteArrayView span(size_t from, size_t to) const
    {
        return m_line.sliced(m_cuts[from] + 1, m_cuts[to] - m_cuts[from] - 1);
    }

    // Splits (0, 1 or 2 for "more than one") under tier; fills the counts path() and
    // settled() read.
    int count(Tier tier)
    {
        m_tier = tier;
        if (tier != Tier::Forms && m_gbk.empty())
            measure();
        const size_t n = size_t(m_rules.size());
        m_forward.assign((n + 1) * (m_last + 1), 0);
        m_forward[0] = 1;
        for (size_t k = 0; k < n; ++k)
            forwardField(k, &m_forward[k * (m_last + 1)], &m_forward[(k + 1) * (m_last + 1)]);
        return m_forward[n * (m_last + 1) + m_last];
    }

    // The one split, once count() returned 1.
    QList<CsvField> path() const
    {
        const size_t n = size_t(m_rules.size());
        QList<CsvField> fields(static_cast<qsizetype>(n));
        size_t e = m_last;
        for (size_t k = n; k > 0; --k) {
            const unsigned char *from = &m_forward[(k - 1) * (m_last + 1)];
            size_t b = e;
            while (b-- > 0) {
                if (from[b] && fits(k - 1, b, e))
                    break;
            }
            fields[qsizetype(k - 1)] = fieldOf(span(b, e));
            e = b;
        }
        return fields;
    }

    // The value field k has in every split of the last tier counted; std::nullopt when there
    // is no split or they differ. Linear for the first field and for a bare one, which is
    // where the key columns are.
    std::optional<QByteArray> settled(size_t k)
    {
        const size_t n = size_t(m_rules.size());
        std::vector<unsigned char> after((n + 1 - k) * (m_last + 1), 0);
        auto row = [&](size_t field) { return &after[(field - k) * (m_last + 1)]; };
        row(n)[m_last] = 1;
        for (size_t field = n; field-- > k + 1;)
            backwardField(field, row(field + 1), row(field));
        const unsigned char *before = &m_forward[k * (m_last + 1)];
        const unsigned char *rest = row(k + 1);
        std::optional<QByteArray> value;
        const size_t widest = mayHoldCommas(m_rules.at(qsizetype(k)).form) ? m_last : 1;
        for (size_t b = 0; b < m_last; ++b) {
            if (!before[b])
                continue;
            for (size_t e = b + 1; e <= std::min(m_last, b + widest); ++e) {
                if (!rest[e] || !fits(k, b, e))
                    continue;
                const CsvField field = fieldOf(span(b, e));
                const QByteArray text = field.isNull ? QByteArray() : field.value.toByteArray();
                if (value && *value != text)
                    return std::nullopt;
                value = text;
            }
        }
        return value;
    }

private:
    // Whether field k may span the gaps from boundary b to boundary e under the current tier.
    bool fits(size_t k, size_t b, size_t e) const
    {
        const FieldRule &rule = m_rules.at(qsizetype(k));
        const QByteArrayView field = span(b, e);
        if (e == b + 1 && !fitsForm(field, rule.form))
            return false;
        if (e > b + 1 && (!mayHoldCommas(rule.form) || !startsText(b) || !endsText(e)))
            return false;
        if (field.size() < 2 || field.front() != '"')
            return true;
        if (m_tier != Tier::Forms && rule.maxGbkBytes > 0 && innerGbk(b, e) > rule.maxGbkBytes)
            return false;
        return m_tier != Tier::Values || !rule.values || field.size() == 2 ||
               rule.values->contains(field.sliced(1, field.size() - 2).toByteArray());
    }

    // A text of more than one gap starts with a quote and no blank, and ends likewise.
    bool startsText(size_t b) const
    {
        const qsizetype at = m_cuts[b] + 1;
        return at + 1 < m_line.size() && m_line.at(at) == '"' && static_cast<unsigned char>(m_line.at(at + 1)) > 32;
    }
    bool endsText(size_t e) const
    {
        const qsizetype at = m_cuts[e] - 1;
        return at >= 1 && m_line.at(at) == '"' && static_cast<unsigned char>(m_line.at(at - 1)) > 32;
    }
    // GBK bytes of the text between the quotes of the field from b to e.
    int innerGbk(size_t b, size_t e) const { return m_gbk[size_t(m_cuts[e] - 1)] - m_gbk[size_t(m_cuts[b] + 2)]; }
    bool widthBound(const FieldRule &rule) const { return m_tier != Tier::Forms && rule.maxGbkBytes > 0; }
    bool listBound(const FieldRule &rule) const { return m_tier == Tier::Values && rule.values; }

    // m_gbk[i]: GBK bytes of the line before byte i, at every character boundary.
    void measure()
    {
        m_gbk.assign(size_t(m_line.size()) + 1, 0);
        int total = 0;
        for (qsizetype i = 0; i < m_line.size();) {
            const unsigned char lead = static_cast<unsigned char>(m_line.at(i));
            const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
            for (qsizetype j = 1; j < length && i + j < m_line.size(); ++j)
                c = (c << 6) | (static_cast<unsigned char>(m_line.at(i + j)) & 0x3F);
            for (qsizetype j = 0; j < length && i + j <= m_line.size(); ++j)
                m_gbk[size_t(i + j)] = total;
            total += gbkWeight(c);
            i += length;
        }
        m_gbk[size_t(m_line.size())] = total;
    }

    // The longest run of gaps a listed value of rule may take.
    static size_t listGaps(const FieldRule &rule)
    {
        qsizetype commas = 0;
        for (const QByteArray &value : *rule.values)
            commas = std::max(commas, value.count(','));
        return size_t(commas) + 1;
    }

    static void add(unsigned char &target, qint64 ways)
    {
        target = static_cast<unsigned char>(std::min<qint64>(2, target + ways));
    }

    void forwardField(size_t k, const unsigned char *from, unsigned char *to) const
    {
        const FieldRule &rule = m_rules.at(qsizetype(k));
        for (size_t b = 0; b < m_last; ++b) {
            if (from[b] && fits(k, b, b + 1))
                add(to[b + 1], from[b]);
        }
        if (!mayHoldCommas(rule.form))
            return;
        if (listBound(rule)) {
            const size_t widest = listGaps(rule);
            for (size_t b = 0; b < m_last; ++b) {
                for (size_t e = b + 2; from[b] && e <= std::min(m_last, b + widest); ++e) {
                    if (fits(k, b, e))
                        add(to[e], from[b]);
                }
            }
            return;
        }
        // Starts b <= e - 2 that begin a text, the narrowest left out while the width allows.
        const bool bounded = widthBound(rule);
        qint64 window = 0;
        size_t low = 0;
        auto weight = [&](size_t b) { return startsText(b) ? qint64(from[b]) : 0; };
        for (size_t e = 2; e <= m_last; ++e) {
            window += weight(e - 2);
            while (bounded && low <= e - 2 && innerGbk(low, e) > rule.maxGbkBytes)
                window -= weight(low++);
            if (window && endsText(e))
                add(to[e], window);
        }
    }

    // Counts from the end of the line, for settled(): the forms and the widths, not the lists.
    void backwardField(size_t k, const unsigned char *from, unsigned char *to) const
    {
        const FieldRule &rule = m_rules.at(qsizetype(k));
        for (size_t b = 0; b < m_last; ++b) {
            if (from[b + 1] && fits(k, b, b + 1))
                add(to[b], from[b + 1]);
        }
        if (!mayHoldCommas(rule.form))
            return;
        const bool bounded = widthBound(rule);
        qint64 window = 0;
        size_t high = m_last;
        auto weight = [&](size_t e) { return endsText(e) ? qint64(from[e]) : 0; };
        for (size_t b = m_last - 1; b-- > 0;) {
            window += weight(b + 2);
            while (bounded && high >= b + 2 && innerGbk(b, high) > rule.maxGbkBytes) {
                window -= weight(high--);
            }
            if (window && startsText(b))
                add(to[b], window);
        }
    }

    QByteArrayView m_line;
    const QList<FieldRule> &m_rules;
    std::vector<qsizetype> m_cuts;
    size_t m_last = 0; // the boundary at the end of the line
    Tier m_tier = Tier::Forms;
    std::vector<int> m_gbk;
    std::vector<unsigned char> m_forward;
};

QString badBytes(QByteArrayView line)
{
    if (line.contains('\0'))
        return QStringLiteral("该行含有 NUL 字节");
    if (line.contains('\n'))
        return QStringLiteral("该行含有不带回车符的换行符");
    if (!line.isValidUtf8())
        return QStringLiteral("该行不是 UTF-8 文本");
    return {};
}

} // namespace

CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldRule> &rules)
{
    const qsizetype n = rules.size();
    const QString bad = badBytes(line);
    if (!bad.isEmpty())
        return refused(CsvSplit::Status::BadBytes, bad);

    Splits splits(line, rules);
    const qsizetype gaps = splits.gaps();
    if (gaps < n) {
        return refused(CsvSplit::Status::NoSplit,
                       QStringLiteral("该行只有 %1 个字段，表头有 %2 个").arg(gaps).arg(n));
    }
    if (gaps == n) {
        // The common case: as many fields as commas allow, so only one split to check.
        CsvSplit split;
        split.fields.reserve(n);
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArrayView field = splits.span(size_t(k), size_t(k + 1));
            if (!fitsForm(field, rules.at(k).form)) {
                return refused(CsvSplit::Status::NoSplit,
                               QStringLiteral("第 %1 个字段不是导出程序对该列的写法").arg(k + 1));
            }
            split.fields.append(fieldOf(field));
        }
        split.status = CsvSplit::Status::Ok;
        return split;
    }
    if (splits.tooLarge()) {
        return refused(CsvSplit::Status::Ambiguous,
                       QStringLiteral("该行有 %1 个逗号，过多，无法确定如何拆分为 %2 个字段").arg(gaps - 1).arg(n));
    }

    int ways = splits.count(Tier::Forms);
    if (ways == 0) {
        return refused(CsvSplit::Status::NoSplit,
                       QStringLiteral("无法按导出程序的写法拆分为 %1 个字段").arg(n));
    }
    const bool widths = std::any_of(rules.cbegin(), rules.cend(), [](const FieldRule &r) { return r.maxGbkBytes > 0; });
    const bool lists = std::any_of(rules.cbegin(), rules.cend(), [](const FieldRule &r) { return bool(r.values); });
    if (ways > 1 && widths)
        ways = splits.count(Tier::Widths);
    if (ways > 1 && lists)
        ways = splits.count(Tier::Values);
    if (ways != 1) {
        return refused(CsvSplit::Status::Ambiguous,
                       QStringLiteral("按导出程序的写法拆分为 %1 个字段的方式不止一种，无法确定").arg(n));
    }
    CsvSplit split;
    split.fields = splits.path();
    split.status = CsvSplit::Status::Ok;
    return split;
}

CsvSplit splitCsvLine(QByteArrayView line, const QList<FieldForm> &forms)
{
    QList<FieldRule> rules;
    rules.reserve(forms.size());
    for (const FieldForm form : forms)
        rules.append({form, 0, nullptr});
    return splitCsvLine(line, rules);
}

std::optional<QByteArray> settledField(QByteArrayView line, const QList<FieldRule> &rules, int field)
{
    if (field < 0 || field >= rules.size() || !badBytes(line).isEmpty())
        return std::nullopt;
    Splits splits(line, rules);
    if (splits.gaps() < rules.size() || splits.tooLarge() || splits.count(Tier::Forms) == 0)
        return std::nullopt;
    // The widths narrow the splits down where they leave any.
    const bool widths = std::any_of(rules.cbegin(), rules.cend(), [](const FieldRule &r) { return r.maxGbkBytes > 0; });
    if (widths && splits.count(Tier::Widths) == 0)
        splits.count(Tier::Forms);
    return splits.settled(size_t(field));
}
