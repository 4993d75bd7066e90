#include "app/StartUp.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/DeploymentSettings.h"
#include "store/ExportSettings.h"
#include "store/InstallationPaths.h"
#include "store/Store.h"

#include <QFileInfo>

std::unique_ptr<Store> OpenStore(AppContext &ctx)
{
    QString error;
    const auto settings = DeploymentSettings::load(ctx.AppDir + QStringLiteral("/deployment.ini"), &error);
    std::unique_ptr<Store> store;
    // Store::open refuses a missing file, a wrong key and a file that is no database alike.
    if (settings) {
        ctx.deployment = *settings;
        store = Store::open(ctx.AppDir + QStringLiteral("/LocalRes.dll"), settings->DatabasePassword,
                            Store::Mode::ReadWrite, &error);
    }
    // Opened read-only, every later save would fail one by one: end the start instead.
    if (store) {
        error = storeWriteProblem(*store, ctx.AppDir);
        if (!error.isEmpty())
            store.reset();
    }
    if (!store) {
        // The operator sees one message; the day's log keeps the reason for whoever installs the program.
        LogToPane(ctx.AppDir, QStringLiteral("本地Access数据库连接失败: ") + error, nullptr);
        if (ctx.prompt)
            ctx.prompt->message(QStringLiteral("本地Access数据库连接失败!"));
    }
    return store;
}

QString storeWriteProblem(const Store &store, const QString &appDir)
{
    if (store.isReadOnly())
        return QStringLiteral("数据库文件只读：") + store.path();
    // The engine writes its journal beside the file; without it no change can be saved.
    if (!QFileInfo(appDir).isWritable())
        return QStringLiteral("数据库所在文件夹不可写：") + appDir;
    return {};
}

void LoadSettings(AppContext &ctx)
{
    ExportSettings settings(*ctx.store);
    ctx.ExportDir = settings.storedFolder();
    ctx.CompressorProgram = settings.storedCompressor();
    // A copied installation still names the folder it was copied from: use this one's own.
    if (isOtherInstallationsExportFolder(ctx.AppDir, ctx.ExportDir)) {
        ctx.ExportDir = ExportSettings::defaultFolder(ctx.AppDir);
        settings.setFolder(ctx.ExportDir);
    }
    if (ctx.ExportDir.isEmpty() || !QFileInfo(ctx.ExportDir).isDir())
        ctx.ExportDir = ctx.AppDir;
    if (ctx.CompressorProgram.isEmpty())
        ctx.CompressorProgram = ExportSettings::defaultCompressor();
    if (!ctx.ExportDir.endsWith(QLatin1Char('/')))
        ctx.ExportDir += QLatin1Char('/');
}
