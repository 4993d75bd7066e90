/*
 * Words the restore question from the caller's sentence and the backup's time, then hands it to
 * the prompt, whose answer comes back unchanged. The command folded away below names the same
 * backup path.
 */
#include "app/RestoreOffer.h"

#include "shell/Prompt.h"

bool offerRestore(Prompt &prompt, const QString &problem, const BackupInfo &backup, const QString &advice,
                  const QString &details)
{
    PromptChoice choice;
    choice.text = problem + QLatin1Char('\n') + QStringLiteral("最新的可用备份：%1。是否用它恢复？")
                                                    .arg(backup.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!advice.isEmpty())
        choice.text += QLatin1Char('\n') + advice;
    // Empty details add no blank line; the path and the command follow in either case, so the
    // folded part is never empty.
    QStringList folded;
    if (!details.isEmpty())
        folded << details;
    folded << QStringLiteral("备份文件：") + backup.path << QStringLiteral("不启动窗口恢复：") + restoreCommand(backup.path);
    choice.details = folded.join(QLatin1Char('\n'));
    choice.accept = QStringLiteral("恢复");
    choice.decline = QStringLiteral("以后再说");
    return prompt.choose(choice);
}

QString restoreCommand(const QString &backupFile)
{
    return QStringLiteral("xxcj --restore-backup \"%1\"").arg(backupFile);
}
