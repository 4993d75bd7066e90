/*
 * Writes the current data of a receiving database out to the place named by "to", optionally for
 * one sender. The command opens the target with openTarget, checks that it holds the packages
 * table and leaves the rest to exportCurrentData. Progress, warnings and errors go to err, so out
 * carries just the closing summary.
 */
#include "receive/CurrentDataExport.h"
#include "receive/ReceivingTarget.h"
#include "tools/package/PackageCommands.h"
#include "tools/package/TargetCommand.h"

int exportCommand(const CommandContext &context)
{
    const QString into = context.option(QStringLiteral("into"));
    const QString to = context.option(QStringLiteral("to"));
    std::unique_ptr<ReceivingTarget> target = openTarget(into, context.err);
    if (!target)
        return CannotRun;
    // The count is not used: the query is a test that the packages table can be read.
    if (!target->scalar(QStringLiteral("SELECT count(*) FROM packages"))) {
        context.err << QStringLiteral("xxcj-package: 这不是接收数据库（没有 packages 表）") << Qt::endl;
        return CannotRun;
    }
    const CurrentDataExport result =
        exportCurrentData(*target, to, context.option(QStringLiteral("sender")), [&](const QString &line) {
            context.err << QStringLiteral("xxcj-package: ") << line << Qt::endl;
        });
    // Printed before the result is tested, so warnings show for a failed export too.
    for (const QString &warning : result.warnings)
        context.err << QStringLiteral("警告：") << warning << Qt::endl;
    if (!result.ok) {
        context.err << QStringLiteral("xxcj-package: 导出失败，未写入：") << result.error << Qt::endl;
        return CannotRun;
    }
    // The noun follows the ending of the path in either case: "out.XLSX" is reported in
    // worksheets, other names in CSV files.
    context.out << QStringLiteral("已导出当前数据到 %1：%2 个%3，%4 行")
                       .arg(to)
                       .arg(result.files)
                       .arg(to.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? QStringLiteral("工作表")
                                                                                     : QStringLiteral("CSV 文件"))
                       .arg(result.rows)
                << Qt::endl;
    return Done;
}
