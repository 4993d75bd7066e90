/*
 * Loads one or more packages into the receiving database given by --into and reports on each. The
 * options are first taken out of the argument list, so what is left is the list of packages. The
 * target is then opened and its schema prepared once, before the first loadPackage call. A package
 * that is refused or fails does not stop the ones after it; it is counted, and the counts decide
 * the exit status. Results go to out, while progress, warnings and usage errors go to err.
 */
#include "receive/PackageLoader.h"
#include "receive/ReceivingTarget.h"
#include "tools/package/PackageCommands.h"

#include <QFileInfo>

#include <memory>

namespace {

// The value after option in arguments, taken out of them; empty when absent. *missing is
// set when the option is there without a value.
QString takeOption(QStringList &arguments, const QString &option, bool *missing)
{
    // For a.he --into db, at is 1: "db" is returned and both words are removed, which leaves a.he
    // alone as a package. Without the removal the option and its value would be tried as packages.
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return {};
    // The option is the last word. *missing is set here but never cleared, so one flag can serve
    // several calls.
    if (at + 1 >= arguments.size()) {
        *missing = true;
        return {};
    }
    const QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

} // namespace

int loadCommand(const CommandContext &context)
{
    QTextStream &out = context.out;
    QTextStream &err = context.err;
    QStringList packages = context.arguments;
    bool missing = false;
    const QString into = takeOption(packages, QStringLiteral("--into"), &missing);
    const QString sender = takeOption(packages, QStringLiteral("--sender"), &missing);
    // An option that is absent and one with an empty value look alike here; both are refused for
    // --into. An empty sender is let through and handed to loadPackage as it is.
    if (missing || into.isEmpty() || packages.isEmpty()) {
        err << QStringLiteral("xxcj-package: load 需要数据包和 --into 目标数据库") << Qt::endl;
        return CannotRun;
    }

    // The target is never echoed: a server address may carry its password.
    if (ReceivingTarget::showsPassword(into)) {
        err << QStringLiteral("xxcj-package: 注意：--into 中的密码在导入期间对本机其他用户可见（进程列表）；"
                              "请改用 ~/.pgpass 或环境变量 PGPASSWORD")
            << Qt::endl;
    }
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    if (!target) {
        err << QStringLiteral("xxcj-package: ") << error << Qt::endl;
        return CannotRun;
    }
    // The notice keeps a reference to err, which belongs to the caller and outlives target.
    target->setWaitNotice([&err](const QString &line) { err << QStringLiteral("xxcj-package: ") << line << Qt::endl; });
    // Has to come before the loop, as the packages are written into the tables this prepares.
    if (!target->prepareSchema()) {
        err << QStringLiteral("xxcj-package: ") << target->lastError() << Qt::endl;
        return CannotRun;
    }

    int loaded = 0;
    int known = 0;
    int refused = 0;
    for (const QString &package : std::as_const(packages)) {
        const QString name = QFileInfo(package).fileName();
        // A path that is no file counts as refused and the loop goes on. The message shows the
        // path as given, since the bare file name would not tell where it was looked for.
        if (!QFileInfo(package).isFile()) {
            ++refused;
            out << QStringLiteral("%1：拒绝导入：找不到数据包").arg(package) << Qt::endl;
            continue;
        }
        const LoadOutcome outcome =
            loadPackage(*target, package, context.packageKey, sender, [&err](const QString &line) {
                err << QStringLiteral("xxcj-package: ") << line << Qt::endl;
            });
        for (const QString &warning : outcome.warnings)
            err << QStringLiteral("警告：") << warning << Qt::endl;
        switch (outcome.status) {
        case LoadOutcome::Status::Loaded:
            ++loaded;
            // The line is left open here so that the count of rejected lines can be added to it
            // before it is ended.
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
            // Failures share the counter of the refusals, so the summary and the exit status treat
            // them alike.
            ++refused;
            out << QStringLiteral("%1：导入失败，未写入任何数据：%2").arg(name, outcome.reason) << Qt::endl;
            break;
        }
    }
    out << QStringLiteral("共 %1 个数据包：导入 %2 个，已导入过 %3 个，拒绝或失败 %4 个")
               .arg(packages.size())
               .arg(loaded)
               .arg(known)
               .arg(refused)
        << Qt::endl;
    // Packages loaded earlier do not count against the run: 3 loaded, 2 known and 0 refused gives
    // Done, so the same command can be repeated.
    return refused == 0 ? Done : ProblemsFound;
}
