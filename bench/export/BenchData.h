#pragma once

#include <QString>

// Shared by the generator and the driver of the export benchmark.
namespace bench {

inline QString databaseKey()
{
    return QStringLiteral("Bench_Key_123");
}
inline QString databasePath(const QString &folder)
{
    return folder + QStringLiteral("/LocalRes.dll");
}
inline QString photoFolder(const QString &folder)
{
    return folder + QStringLiteral("/Photo");
}
inline constexpr int kCategories = 11;

} // namespace bench
