/*
 * When the store reports its file replaced, backs up the open store, then logs one line about the
 * outcome and returns that same line to the caller.
 */
#include "shell/ReplacedStore.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/Backups.h"
#include "store/Store.h"

QString keepReplacedStore(const AppContext &ctx)
{
    // Having no store counts as nothing to rescue.
    if (!ctx.store || !ctx.store->fileReplaced())
        return {};
    const BackupResult kept = backupOpenStore(*ctx.store, ctx.AppDir, ctx.deployment.DatabasePassword);
    const QString line =
        kept.ok ? QStringLiteral("数据库文件已被删除或替换，本次运行已保存的数据已另存为备份：%1，"
                                 "请用“数据备份与恢复”或 xxcj --restore-backup 恢复。")
                      .arg(kept.path)
                : QStringLiteral("数据库文件已被删除或替换，本次运行已保存的数据无法另存为备份：") + kept.error;
    LogToPane(ctx, line);
    return line;
}
