#include "receive/PackageLoader.h"
#include "receive/ReceivingTarget.h"
#include "tools/package/PackageCommands.h"
#include "tools/package/TargetCommand.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

void printPreview(QTextStream &out, const QString &name, const LoadOutcome &outcome)
{
    out << QStringLiteral("%1：试导入（未写入）：%2 行，%3 张照片").arg(name).arg(outcome.rows).arg(outcome.photos);
    if (outcome.rejected > 0)
        out << QStringLiteral("，%1 行无法拆分").arg(outcome.rejected);
    out << Qt::endl;
    for (auto category = outcome.preview.cbegin(); category != outcome.preview.cend(); ++category)
        out << QStringLiteral("  类别 %1：新增 %2 人，替换 %3 人，不变 %4 人")
                   .arg(category.key())
                   .arg(category->added)
                   .arg(category->replaced)
                   .arg(category->unchanged)
            << Qt::endl;
    for (const RejectedPerson &person : outcome.rejectedPersons)
        out << QStringLiteral("  %1（%2 第 %3 行）：该行无法拆分，导入后 latest_ 视图保留此人上一次的数据并加标记")
                   .arg(person.idcard, person.fileName)
                   .arg(person.lineNo)
            << Qt::endl;
}

} // namespace

int loadCommand(const CommandContext &context)
{
    QTextStream &out = context.out;
    QTextStream &err = context.err;
    const QStringList &packages = context.arguments;
    const bool dryRun = context.has(QStringLiteral("dry-run"));
    QString into = context.option(QStringLiteral("into"));

    // A dry run writes nothing, not even a new database file: one that is not there yet
    // stands in as an empty database in a folder of its own, removed afterwards.
    QTemporaryDir scratch;
    if (dryRun && !ReceivingTarget::isServer(into) && !QFileInfo::exists(into)) {
        if (!scratch.isValid()) {
            err << QStringLiteral("xxcj-package: 无法创建临时文件夹") << Qt::endl;
            return CannotRun;
        }
        into = scratch.filePath(QStringLiteral("empty.sqlite"));
        out << QStringLiteral("目标数据库还不存在：按空数据库试导入") << Qt::endl;
    }
    std::unique_ptr<ReceivingTarget> target = openTarget(into, err);
    if (!target)
        return CannotRun;
    target->setWaitNotice([&err](const QString &line) { err << QStringLiteral("xxcj-package: ") << line << Qt::endl; });
    // Another program's database is refused before any package; each load makes the receiving
    // tables in its own transaction.
    if (!target->checkSchema()) {
        err << QStringLiteral("xxcj-package: ") << target->lastError() << Qt::endl;
        return CannotRun;
    }

    int loaded = 0;
    int known = 0;
    int refused = 0;
    for (const QString &package : packages) {
        const QString name = QFileInfo(package).fileName();
        if (!QFileInfo(package).isFile()) {
            ++refused;
            out << QStringLiteral("%1：拒绝导入：找不到数据包").arg(package) << Qt::endl;
            continue;
        }
        const LoadOutcome outcome = loadPackage(
            *target, package, context.packageKey, context.option(QStringLiteral("sender")),
            [&](const QString &line) { err << QStringLiteral("xxcj-package: %1：%2").arg(name, line) << Qt::endl; },
            dryRun);
        if (outcome.status != LoadOutcome::Status::DryRun)
            for (const QString &warning : outcome.warnings)
                err << QStringLiteral("警告：%1：%2").arg(name, warning) << Qt::endl;
        switch (outcome.status) {
        case LoadOutcome::Status::DryRun:
            ++loaded;
            printPreview(out, name, outcome);
            break;
        case LoadOutcome::Status::Loaded:
            ++loaded;
            out << QStringLiteral("%1：已导入，%2 行，%3 张照片").arg(name).arg(outcome.rows).arg(outcome.photos);
            if (outcome.rejected > 0)
                out << QStringLiteral("，%1 行无法拆分，存入 rejected_lines").arg(outcome.rejected);
            out << Qt::endl;
            for (const RejectedPerson &person : outcome.rejectedPersons)
                out << QStringLiteral("  %1（%2 第 %3 行）：该行无法拆分，latest_ 视图中保留此人上一次的数据并加标记")
                           .arg(person.idcard, person.fileName)
                           .arg(person.lineNo)
                    << Qt::endl;
            break;
        case LoadOutcome::Status::AlreadyThere:
            ++known;
            out << QStringLiteral("%1：已导入过（SHA-256 相同），未作改动").arg(name) << Qt::endl;
            break;
        case LoadOutcome::Status::Refused:
            ++refused;
            out << QStringLiteral("%1：拒绝导入：%2").arg(name, outcome.reason) << Qt::endl;
            for (const QString &problem : outcome.problems)
                out << QStringLiteral("问题：") << problem << Qt::endl;
            break;
        case LoadOutcome::Status::Failed:
            ++refused;
            out << QStringLiteral("%1：导入失败，未写入任何数据：%2").arg(name, outcome.reason) << Qt::endl;
            break;
        }
    }
    out << QStringLiteral("共 %1 个数据包：%2 %3 个，已导入过 %4 个，拒绝或失败 %5 个")
               .arg(packages.size())
               .arg(dryRun ? QStringLiteral("可导入") : QStringLiteral("导入"))
               .arg(loaded)
               .arg(known)
               .arg(refused)
        << Qt::endl;
    return refused == 0 ? Done : ProblemsFound;
}
