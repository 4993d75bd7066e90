#pragma once

#include "store/DeploymentSettings.h"
#include "store/Store.h"

#include <QString>

#include <cstdio>
#include <memory>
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
// The folder's store, keyed with its deployment.ini's DatabasePassword (into *key); nullptr,
// said on standard error, when either cannot be opened.
inline std::unique_ptr<Store> openStore(const QString &appDir, Store::Mode mode, QString *key)
{
    QString error;
    const auto deployment = settings(appDir, &error);
    *key = deployment ? deployment->DatabasePassword : QString();
    std::unique_ptr<Store> store = deployment ? Store::open(databasePath(appDir), *key, mode, &error) : nullptr;
    if (!store)
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(databasePath(appDir)), qPrintable(error));
    return store;
}
// The clerk account the generator adds: every category and function, AdminInitialPassword.
inline QString clerkLogin()
{
    return QStringLiteral("bench");
}
inline constexpr int kCategories = 11;

} // namespace bench
