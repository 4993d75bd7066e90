/*
 * Reads the seed files for dictionary values and cities into rows, and knows the built-in
 * dictionary types. Both loaders run the same strict parser, parseSections, with their own widths
 * and a callback that builds one row per value. The parser stops at the first fault with a message
 * for the user, and the loader then drops the rows gathered so far, so a caller gets a complete
 * file or nothing.
 */
#include "store/SeedData.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <functional>

namespace {

// What differs between the two seed files as far as the parser cares. The widths are inclusive and
// count QString units: with a width of 10, a name of 10 passes and one of 11 is refused.
struct SectionRules {
    QString sectionKind; // "类型" or "省份", for the messages
    int sectionWidth;
    int valueWidth;
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString lineError(const QString &path, int line, const QString &what)
{
    return QStringLiteral("%1 第%2行: %3").arg(path).arg(line).arg(what);
}

// Walks the file and hands every value with its section to add; false on the first fault.
bool parseSections(const QString &path, const SectionRules &rules, QString *error,
                   const std::function<void(const QString &section, const QString &value)> &add)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: 无法读取 (%2)").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        setError(error, lineError(path, 1, QStringLiteral("文件不应以BOM开头")));
        return false;
    }
    // Stateless makes a multi-byte sequence cut off at the end of the file an error; a decoder
    // with state would hold it back and wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        setError(error, QStringLiteral("%1: 不是有效的UTF-8文本").arg(path));
        return false;
    }

    // Holds the case-folded section names of the whole file, so a section cannot be reopened
    // further down. loadDictionarySeed numbers its entries on that ground.
    QSet<QString> seen;
    QSet<QString> values; // of the open section
    QString section;
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // Trimming also removes the carriage return of a file with Windows line ends, which would
        // otherwise count towards the width and hide a closing bracket.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                setError(error, lineError(path, lineNo, QStringLiteral("节名缺少\"]\"")));
                return false;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty()) {
                setError(error, lineError(path, lineNo, QStringLiteral("%1名为空").arg(rules.sectionKind)));
                return false;
            }
            if (name.size() > rules.sectionWidth) {
                setError(error, lineError(path, lineNo, QStringLiteral("%1名\"%2\"超过%3个字符")
                                                            .arg(rules.sectionKind, name)
                                                            .arg(rules.sectionWidth)));
                return false;
            }
            // Types and provinces are compared without letter case by the store.
            const QString key = name.toCaseFolded();
            if (seen.contains(key)) {
                setError(error, lineError(path, lineNo, QStringLiteral("%1\"%2\"重复").arg(rules.sectionKind, name)));
                return false;
            }
            seen.insert(key);
            // Values need to be unique only within their section; the same value may stand under
            // several.
            values.clear();
            section = name;
            inSection = true;
            continue;
        }
        if (!inSection) {
            setError(error, lineError(path, lineNo, QStringLiteral("取值\"%1\"不属于任何%2").arg(line, rules.sectionKind)));
            return false;
        }
        if (line.size() > rules.valueWidth) {
            setError(error, lineError(path, lineNo, QStringLiteral("取值\"%1\"超过%2个字符").arg(line).arg(rules.valueWidth)));
            return false;
        }
        // A repeated choice would show twice in every list filled from it.
        if (values.contains(line.toCaseFolded())) {
            setError(error, lineError(path, lineNo, QStringLiteral("取值\"%1\"在\"%2\"中重复").arg(line, section)));
            return false;
        }
        values.insert(line.toCaseFolded());
        // Reached only by a value that passed every check, in file order.
        add(section, line);
    }
    return true;
}

} // namespace

std::optional<QList<DictionaryEntry>> loadDictionarySeed(const QString &path, QString *error)
{
    QList<DictionaryEntry> entries;
    QString currentType;
    int nextId = 1;
    const SectionRules rules{QStringLiteral("类型"), kDictionaryTypeWidth, kDictionaryNameWidth};
    const bool ok = parseSections(path, rules, error, [&](const QString &type, const QString &name) {
        // Numbers restart at 1 with each type: [X] with p and q, then [Y] with r, gives X 1 p, X 2
        // q, Y 1 r. Comparing with the previous type is enough because the parser refuses a
        // section name that occurs twice.
        if (type != currentType) {
            currentType = type;
            nextId = 1;
        }
        entries.append(DictionaryEntry{type, nextId++, name});
    });
    if (!ok)
        return std::nullopt;
    return entries;
}

std::optional<QList<CityRow>> loadCitySeed(const QString &path, QString *error)
{
    QList<CityRow> rows;
    const SectionRules rules{QStringLiteral("省份"), kProvinceNameWidth, kCityNameWidth};
    const bool ok = parseSections(path, rules, error, [&](const QString &province, const QString &city) {
        rows.append(CityRow{province, city});
    });
    if (!ok)
        return std::nullopt;
    return rows;
}

const QStringList &builtInDictionaryTypes()
{
    // Split once, on the first call; later calls return a reference to the same list.
    static const QStringList types = QStringLiteral(
        "民族,婚姻状况,健康状况,政治面貌,政治面貌注释,文化程度,最高学位,从事专业类别,执业资格,"
        "到企业前身份,港澳台侨情况说明,专业类别,培训班类别,企业登记注册类型,企业所属行业,人才类别,"
        "地区类型,经济区域类型,人才培养渠道,农民技术职称,经营方向_种植业,经营方向_养殖业,经营方向_工业,"
        "经营方向_建筑业,经营方向_运输业,经营方向_商饮服务业,专业领域,在岗状态,从事专业,单位隶属关系,"
        "单位登记类型,单位所属行业,单位类别,归口行业,专家类别,奖励或荣誉名称,级别,单位性质,技能职务")
                                            .split(QLatin1Char(','));
    return types;
}

QStringList extraDictionaryTypes(const QList<DictionaryEntry> &entries)
{
    QStringList extra;
    for (const DictionaryEntry &entry : entries) {
        // Entries come one per value, so a type with ten values turns up ten times here; the
        // second test keeps it once, in the spelling seen first.
        if (!builtInDictionaryTypes().contains(entry.Type, Qt::CaseInsensitive)
            && !extra.contains(entry.Type, Qt::CaseInsensitive))
            extra.append(entry.Type);
    }
    return extra;
}
