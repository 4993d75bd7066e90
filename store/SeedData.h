#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of jcxx: a dictionary value of a type, numbered in the order the seed file lists it.
struct DictionaryEntry {
    QString Type;
    int ID = 0;
    QString NAME;
};

// One row of city: a prefecture-level division (or district) under its province.
struct CityRow {
    QString ProvinceName;
    QString CityName;
};

// Widths the seed values must fit; a longer value is refused, not cut. The city limits are
// those of the narrowest province/city pair of the entry forms (10 + 20).
inline constexpr int kDictionaryTypeWidth = 32;
inline constexpr int kDictionaryNameWidth = 50;
inline constexpr int kProvinceNameWidth = 10;
inline constexpr int kCityNameWidth = 20;

// Seed files are UTF-8 text: "#" starts a comment line, blank lines are skipped, "[name]" opens
// a section and every other line is one value of the open section. On failure the result is
// empty and error (when given) names the file line.
std::optional<QList<DictionaryEntry>> loadDictionarySeed(const QString &path, QString *error = nullptr);
std::optional<QList<CityRow>> loadCitySeed(const QString &path, QString *error = nullptr);

// The 39 dictionary types the dictionary editor always offers, in its order.
const QStringList &builtInDictionaryTypes();

// Types of the entries that are not built in, in first-seen order: a delivered database lists
// each of them in a config row "数据字典" so the dictionary editor offers them too.
QStringList extraDictionaryTypes(const QList<DictionaryEntry> &entries);
