#include "receive/CurrentDataExport.h"
#include "receive/ReceivingTarget.h"
#include "tools/package/PackageCommands.h"
#include "tools/package/TargetCommand.h"

#include <QFileInfo>

int exportCommand(const CommandContext &context)
{
    const QString to = context.option(QStringLiteral("to"));
    // A workbook or a folder, nothing else: "当前数据.xls" or "当前数据.csv" would otherwise
    // become a folder of that name.
    const bool workbook = to.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (!workbook && !to.endsWith(QLatin1Char('/')) && !QFileInfo(to).isDir()) {
        context.err << QStringLiteral("xxcj-package: --to %1 既不是 .xlsx 工作簿，也不是文件夹（文件夹以 / 结尾）")
                           .arg(to)
                    << Qt::endl;
        return CannotRun;
    }
    std::unique_ptr<ReceivingTarget> target = openExisting(context);
    if (!target)
        return CannotRun;
    // A mistyped sender would give an empty spreadsheet that looks like a sound one.
    const QString sender = context.option(QStringLiteral("sender"));
    if (!sender.isEmpty() &&
        target->scalar(QStringLiteral("SELECT count(*) FROM packages WHERE sender = ?"), {sender}) ==
            QStringLiteral("0")) {
        context.err << QStringLiteral("xxcj-package: 接收数据库中没有报送单位 %1 的数据包（xxcj-package senders 列出报送单位）")
                           .arg(sender)
                    << Qt::endl;
        return CannotRun;
    }
    const CurrentDataExport result =
        exportCurrentData(*target, to, sender, [&](const QString &line) {
            context.err << QStringLiteral("xxcj-package: ") << line << Qt::endl;
        });
    for (const QString &warning : result.warnings)
        context.err << QStringLiteral("警告：") << warning << Qt::endl;
    if (!result.ok) {
        context.err << QStringLiteral("xxcj-package: 导出失败，未写入：") << result.error << Qt::endl;
        return CannotRun;
    }
    context.out << QStringLiteral("已导出当前数据到 %1：%2 个%3，%4 行")
                       .arg(to)
                       .arg(result.files)
                       .arg(workbook ? QStringLiteral("工作表") : QStringLiteral(" CSV 文件"))
                       .arg(result.rows)
                << Qt::endl;
    return Done;
}
