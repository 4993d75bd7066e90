#include "app/StartUp.h"

#include "app/LegacyConversion.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/DeploymentSettings.h"
#include "store/ExportSettings.h"
#include "store/InstallationPaths.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/legacy/AccessFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTextStream>

#include <memory>

namespace {

// The office's old Access database becomes the store before anything reads it; the report
// goes to the pane and the day's log.
bool convertAtStart(AppContext &ctx, const QString &path, const LegacyLoginAsk &askLogin, QString *error)
{
    std::unique_ptr<QProgressDialog> progress;
    const auto showProgress = [&](qint64 done, qint64 total) {
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("正在转换旧数据库……"), QString(), 0, 1000);
            progress->setWindowTitle(QStringLiteral("信息采集"));
            progress->setMinimumDuration(500);
        }
        progress->setValue(total > 0 ? int(qMin<qint64>(999, done * 1000 / total)) : 0);
        QApplication::processEvents();
    };
    QString message;
    const bool converted = convertLegacyStore(
        ctx.AppDir, path, ctx.deployment.passwordCost, askLogin, [&ctx](const QString &line) { LogToPane(ctx, line); },
        &message, showProgress);
    if (!converted)
        *error = message;
    return converted;
}

} // namespace

std::unique_ptr<Store> OpenStore(AppContext &ctx, const LegacyLoginAsk &askLogin)
{
    QString error;
    const auto settings = DeploymentSettings::load(ctx.AppDir + QStringLiteral("/deployment.ini"), &error);
    std::unique_ptr<Store> store;
    const QString path = ctx.AppDir + QStringLiteral("/LocalRes.dll");
    // Store::open refuses a missing file, a wrong key and a file that is no database alike.
    if (settings) {
        // The hash cost is the caller's (tests keep it low); the file has none.
        const PasswordCost cost = ctx.deployment.passwordCost;
        ctx.deployment = *settings;
        ctx.deployment.passwordCost = cost;
        if (!accessFileFormat(path) || convertAtStart(ctx, path, askLogin, &error))
            store = Store::open(path, settings->DatabasePassword, Store::Mode::ReadWrite, &error);
    }
    // Opened read-only, every later save would fail one by one: end the start instead.
    if (store) {
        error = storeWriteProblem(*store, ctx.AppDir);
        if (!error.isEmpty())
            store.reset();
    }
    if (store) {
        error = schemaProblem(*store);
        if (!error.isEmpty())
            store.reset();
    }
    if (!store) {
        // The operator sees one message; the reason is for whoever installs the program, also
        // when the installation folder is so unwritable that the log cannot keep it.
        const QString line = QStringLiteral("本地Access数据库连接失败: ") + error;
        LogToPane(ctx.AppDir, line, nullptr);
        QTextStream(stderr) << line << Qt::endl;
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
