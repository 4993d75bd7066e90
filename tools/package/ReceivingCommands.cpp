#include "receive/LoadedPackages.h"
#include "receive/ReceivingTarget.h"
#include "tools/package/PackageCommands.h"
#include "tools/package/TargetCommand.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Gives packages without a sender a visible label, so their column in the tables is not blank.
QString senderName(const QString &sender)
{
    return sender.isEmpty() ? QStringLiteral("（未注明）") : sender;
}

// The map is walked in ascending key order, so {1: 20, 3: 5} becomes "1：20，3：5". An empty map
// gives a dash to keep the column filled.
QString categories(const QMap<int, qint64> &persons)
{
    QStringList parts;
    for (auto category = persons.cbegin(); category != persons.cend(); ++category)
        parts << QStringLiteral("%1：%2").arg(category.key()).arg(category.value());
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral("，"));
}

} // namespace

std::unique_ptr<ReceivingTarget> openTarget(const QString &into, QTextStream &err)
{
    if (ReceivingTarget::showsPassword(into)) {
        err << QStringLiteral("xxcj-package: 注意：--into 中的密码在命令运行期间对本机其他用户可见（进程列表）；"
                              "请改用 ~/.pgpass 或环境变量 PGPASSWORD")
            << Qt::endl;
    }
    QString error;
    std::unique_ptr<ReceivingTarget> target = ReceivingTarget::open(into, &error);
    if (!target)
        err << QStringLiteral("xxcj-package: ") << error << Qt::endl;
    return target;
}

// A target that exists and holds the receiving tables; commands that only read never make one.
std::unique_ptr<ReceivingTarget> openExisting(const CommandContext &context)
{
    const QString into = context.option(QStringLiteral("into"));
    // Tested before openTarget, so a mistyped path ends here without an attempt to open it. A
    // server address is no file and skips the test; that is also why into can be echoed in this
    // message, as it cannot be an address with a password.
    if (!ReceivingTarget::isServer(into) && !QFileInfo::exists(into)) {
        context.err << QStringLiteral("xxcj-package: 接收数据库 %1 不存在").arg(into) << Qt::endl;
        return nullptr;
    }
    std::unique_ptr<ReceivingTarget> target = openTarget(into, context.err);
    // A null target falls through to the return: openTarget has already written the reason, and a
    // second message would mislead.
    if (target && !target->scalar(QStringLiteral("SELECT count(*) FROM packages"))) {
        context.err << QStringLiteral("xxcj-package: 这不是接收数据库（没有 packages 表）") << Qt::endl;
        return nullptr;
    }
    return target;
}

int packagesCommand(const CommandContext &context)
{
    std::unique_ptr<ReceivingTarget> target = openExisting(context);
    if (!target)
        return CannotRun;
    const std::optional<QList<LoadedPackage>> packages = loadedPackages(*target);
    // No list means that the query failed; a database without packages gives an empty list, a bare
    // header and a total of 0.
    if (!packages) {
        context.err << QStringLiteral("xxcj-package: ") << target->lastError() << Qt::endl;
        return CannotRun;
    }
    QTextStream &out = context.out;
    // Tab-separated, with nine headings for the nine placeholders of each row. A new column has to
    // be added to both, at the same position.
    out << QStringLiteral("编号\t文件\t报送单位\t导出时间\t人数\t行数\t照片\t无法拆分的行\t导入时间（UTC）") << '\n';
    for (const LoadedPackage &p : *packages)
        out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9")
                   .arg(p.id)
                   .arg(p.fileName, senderName(p.sender), p.stamp)
                   .arg(p.persons)
                   .arg(p.rows)
                   .arg(p.photos)
                   .arg(p.rejected)
                   .arg(p.loadedAt)
            << '\n';
    out << QStringLiteral("共 %1 个数据包").arg(packages->size()) << Qt::endl;
    return Done;
}

int sendersCommand(const CommandContext &context)
{
    std::unique_ptr<ReceivingTarget> target = openExisting(context);
    if (!target)
        return CannotRun;
    const std::optional<QList<SenderSummary>> senders = senderSummaries(*target);
    if (!senders) {
        context.err << QStringLiteral("xxcj-package: ") << target->lastError() << Qt::endl;
        return CannotRun;
    }
    QTextStream &out = context.out;
    // The six headings match the six placeholders below; the last one holds the whole per-category
    // list in a single column.
    out << QStringLiteral("报送单位\t数据包数\t最新数据包\t编号\t导出时间\t当前人数（类别：人数）") << '\n';
    for (const SenderSummary &s : *senders)
        out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                   .arg(senderName(s.sender))
                   .arg(s.packages)
                   .arg(s.newestFile)
                   .arg(s.newestId)
                   .arg(s.newestStamp, categories(s.personsPerCategory))
            << '\n';
    out << QStringLiteral("共 %1 个报送单位").arg(senders->size()) << Qt::endl;
    return Done;
}

int removeCommand(const CommandContext &context)
{
    std::unique_ptr<ReceivingTarget> target = openExisting(context);
    if (!target)
        return CannotRun;
    // Needs at least one argument, because first() must not be called on an empty list. The word
    // may be a package's number or its file name; removePackage sorts that out.
    const QString which = context.arguments.first();
    const RemoveOutcome outcome = removePackage(*target, which);
    QTextStream &out = context.out;
    // Removed, NotFound and Ambiguous return from their own case. Failed leaves the switch for the
    // message after it, which goes to err and gives CannotRun.
    switch (outcome.status) {
    case RemoveOutcome::Status::Removed: {
        const LoadedPackage &p = outcome.package;
        out << QStringLiteral("已撤回数据包 %1（%2，报送单位 %3，%4 人，%5 行，%6 张照片）")
                   .arg(p.id)
                   .arg(p.fileName, senderName(p.sender))
                   .arg(p.persons)
                   .arg(p.rows)
                   .arg(p.photos)
            << Qt::endl;
        return Done;
    }
    case RemoveOutcome::Status::NotFound:
        out << QStringLiteral("没有数据包 %1，未作改动").arg(which) << Qt::endl;
        return ProblemsFound;
    case RemoveOutcome::Status::Ambiguous: {
        // One file name can match several packages. With candidates 3 and 7 the message lists
        // "3、7", and the user repeats the command with one of these numbers.
        QStringList ids;
        for (const qint64 id : outcome.candidates)
            ids << QString::number(id);
        out << QStringLiteral("文件名 %1 对应多个数据包（编号 %2），请用编号指定，未作改动")
                   .arg(which, ids.join(QStringLiteral("、")))
            << Qt::endl;
        return ProblemsFound;
    }
    case RemoveOutcome::Status::Failed:
        break;
    }
    context.err << QStringLiteral("xxcj-package: 撤回失败，未作改动：") << outcome.error << Qt::endl;
    return CannotRun;
}
