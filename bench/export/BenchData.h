#pragma once

#include "store/DeploymentSettings.h"

#include <QString>

#include <optional>

// Shared by the generator and the drivers of the benchmarks: a generated installation folder
// is laid out as the program's own (deployment.ini, LocalRes.dll, Photo/, 数据导出文件夹/).
namespace bench {

inline QString databasePath(const QString &appDir)
{
    return appDir + QStringLiteral("/LocalRes.dll");
}
inline QString iniPath(const QString &appDir)
{
    return appDir + QStringLiteral("/deployment.ini");
}
inline QString photoFolder(const QString &appDir)
{
    return appDir + QStringLiteral("/Photo");
}
inline QString exportFolder(const QString &appDir)
{
    return appDir + QStringLiteral("/数据导出文件夹/");
}
inline std::optional<DeploymentSettings> settings(const QString &appDir, QString *error = nullptr)
{
    return DeploymentSettings::load(iniPath(appDir), error);
}
// The clerk account the generator adds: every category and function, AdminInitialPassword.
inline QString clerkLogin()
{
    return QStringLiteral("bench");
}
inline constexpr int kCategories = 11;

} // namespace bench
