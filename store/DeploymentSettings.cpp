/*
 * Reads one group of an INI file into a settings object, driven by two rule tables: text values
 * checked against a pattern, and pairs of numbers checked against a range. Both public loaders run
 * the same reader and differ in which keys they ask for. Faults are gathered over both tables and
 * reported together, and a single fault means no settings are returned.
 */
#include "store/DeploymentSettings.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// QSettings hands "a,b" back as a list; put it together again.
QString readValue(const QSettings &settings, const QString &key, bool *present)
{
    const QVariant value = settings.value(key);
    *present = value.isValid();
    // An unquoted 3,7 arrives as the list "3", "7" and leaves as "3,7", the same text a quoted
    // value gives, so the checks see one form.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Writes pair only when both numbers pass; on failure the target keeps its earlier value. Spaces
// around a number are accepted, so "3, 7" gives 3 and 7, while "3", "1,2,3" and "3,256" are
// refused.
bool parseOffsetPair(const QString &text, OffsetPair *pair)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okA = false, okB = false;
    const int a = parts.at(0).trimmed().toInt(&okA);
    const int b = parts.at(1).trimmed().toInt(&okB);
    if (!okA || !okB || a < 0 || a > 255 || b < 0 || b > 255)
        return false;
    *pair = {a, b};
    return true;
}

} // namespace

namespace {

// Reads the values whose keys are in needed (all when empty); every missing or malformed one
// is named in one message, so the file is put right in one go.
std::optional<DeploymentSettings> readSettings(const QString &iniPath, QString *error, const QStringList &needed)
{
    // QSettings treats a missing file as an empty one without an error, which would be reported as
    // every key missing; this check names the real cause.
    const QFileInfo info(iniPath);
    if (!info.isFile() || !info.isReadable()) {
        setError(error, QStringLiteral("部署设置文件不存在或无法读取：%1").arg(iniPath));
        return std::nullopt;
    }
    QSettings settings(iniPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        setError(error, QStringLiteral("部署设置文件格式错误：%1").arg(iniPath));
        return std::nullopt;
    }
    settings.beginGroup(QStringLiteral("deployment"));

    // Each rule ties a key to the member it fills and to the form shown in the message. pattern
    // and form describe the same rule and have to change together.
    struct TextRule {
        const char *key;
        QString DeploymentSettings::*field;
        const char *pattern;
        const char *form;
    };
    static const TextRule textRules[] = {
        {"DatabasePassword", &DeploymentSettings::DatabasePassword, "[A-Za-z0-9_]{13}", "13个字符 A-Z a-z 0-9 _"},
        {"AdminInitialPassword", &DeploymentSettings::AdminInitialPassword, "[a-z0-9]{11}", "11个字符 a-z 0-9"},
        {"PackageKey", &DeploymentSettings::PackageKey, "[0-9a-z_.]{22}", "22个字符 0-9 a-z _ ."},
    };
    struct PairRule {
        const char *key;
        OffsetPair DeploymentSettings::*field;
    };
    static const PairRule pairRules[] = {
        {"AccountOffsetPair", &DeploymentSettings::AccountOffsetPair},
        {"ZipOffsetPair", &DeploymentSettings::ZipOffsetPair},
    };

    DeploymentSettings result;
    QStringList faults;
    // An absent key and a malformed value get different messages. A key with nothing after the
    // equals sign counts as present, so it is reported as malformed.
    auto fault = [&](const QString &key, bool present, const QString &form) {
        faults << (present ? QStringLiteral("%1 的值格式不对（应为%2）").arg(key, form)
                           : QStringLiteral("缺少 %1").arg(key));
    };
    for (const TextRule &rule : textRules) {
        const QString key = QString::fromLatin1(rule.key);
        // A key left out here is neither checked nor reported, and its field keeps the default. A
        // name in needed that matches no rule is passed over silently.
        if (!needed.isEmpty() && !needed.contains(key))
            continue;
        bool present = false;
        const QString value = readValue(settings, key, &present);
        // Anchoring makes the pattern cover the whole value; without it a longer text that merely
        // contains a fitting run would pass.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(rule.pattern)));
        if (!present || !pattern.match(value).hasMatch())
            fault(key, present, QString::fromUtf8(rule.form));
        else
            result.*rule.field = value;
    }
    for (const PairRule &rule : pairRules) {
        const QString key = QString::fromLatin1(rule.key);
        if (!needed.isEmpty() && !needed.contains(key))
            continue;
        bool present = false;
        const QString value = readValue(settings, key, &present);
        if (!present || !parseOffsetPair(value, &(result.*rule.field)))
            fault(key, present, QStringLiteral("\"a,b\"，a 与 b 为 0 到 255 的整数"));
    }
    if (!faults.isEmpty()) {
        setError(error, QStringLiteral("部署设置 [deployment] %1：%2").arg(faults.join(QStringLiteral("；")), iniPath));
        return std::nullopt;
    }
    return result;
}

} // namespace

std::optional<DeploymentSettings> DeploymentSettings::load(const QString &iniPath, QString *error)
{
    return readSettings(iniPath, error, {});
}

std::optional<QString> DeploymentSettings::loadPackageKey(const QString &iniPath, QString *error)
{
    // The other fields of this result are unread defaults, so only the key is handed on and not
    // the settings object.
    const std::optional<DeploymentSettings> settings = readSettings(iniPath, error, {QStringLiteral("PackageKey")});
    if (!settings)
        return std::nullopt;
    return settings->PackageKey;
}
