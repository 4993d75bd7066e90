/*
 * Replaces the store by a backup in steps that each may refuse: settings, lock, proof of the
 * backup, keeping the current data, and the replacement last. Every refusal goes through one
 * helper, so message and log carry the same text. The order matters: the key comes from the
 * settings, and nothing is kept or replaced before the backup has passed its check.
 */
#include "app/StoreRestore.h"

#include "shell/ActivityLog.h"
#include "store/Backups.h"
#include "store/DeploymentSettings.h"
#include "store/InstallationLock.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Gives false in every case, so a refusing step can return its result directly.
bool fail(const QString &appDir, const QString &text, QString *message)
{
    *message = text;
    LogToPane(appDir, text, nullptr);
    return false;
}

} // namespace

bool restoreStore(const QString &appDir, const QString &backupFile, bool keepCurrent, QString *message)
{
    // As at start: the day's log keeps the outcome also when the program never started.
    QDir().mkpath(appDir + QStringLiteral("/Log"));
    QString error;
    const auto settings = DeploymentSettings::load(appDir + QStringLiteral("/deployment.ini"), &error);
    if (!settings)
        return fail(appDir, QStringLiteral("恢复失败：") + error, message);
    // Held in a local until the function returns, so the check, the keeping and the replacement
    // all run under the same exclusive lock.
    const auto lock = InstallationLock::acquire(appDir, InstallationLock::Kind::Exclusive, &error);
    if (!lock)
        return fail(appDir, QStringLiteral("恢复失败：") + error + QStringLiteral("，请先退出其他正在运行的程序。"),
                    message);
    const QString key = settings->DatabasePassword;
    // A copy that cannot be used is refused before the current store is touched or copied.
    const QString finding = checkStoreFile(backupFile, key);
    if (!finding.isEmpty())
        return fail(appDir,
                    QStringLiteral("恢复失败：备份无法使用（") + finding + QStringLiteral("），当前数据未改动。"),
                    message);
    QString kept;
    // With no store file there is nothing to keep, and the restore goes on.
    if (keepCurrent && QFileInfo(storeFilePath(appDir)).isFile()) {
        const BackupResult current = writeBackup(appDir, key, {}, backupFile);
        if (current.ok) {
            kept = current.path;
        } else if (!keepStoreAsIs(appDir, &kept, &error)) {
            // Both ways of keeping failed: the text joins the two reasons, and the restore stops
            // before the replacement.
            return fail(appDir,
                        QStringLiteral("恢复失败：当前数据无法保留（") + current.error + QStringLiteral("；") + error +
                            QStringLiteral("）"),
                        message);
        }
        LogToPane(appDir, QStringLiteral("恢复前的数据已保留为：") + kept, nullptr);
    }
    if (!restoreBackupFile(appDir, key, backupFile, &error))
        return fail(appDir, QStringLiteral("恢复失败：") + error + QStringLiteral("，当前数据未改动。"), message);
    *message = QStringLiteral("数据已从备份恢复：") + QFileInfo(backupFile).absoluteFilePath();
    LogToPane(appDir, *message, nullptr);
    return true;
}
