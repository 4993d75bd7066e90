#include "export/package/PackageReader.h"
#include "store/FileHelpers.h"
#include "tools/package/PackageCommands.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry's path below the target folder, or empty when it would leave it: every part a
// plain file name ("\" counts as a separator too), nothing absolute.
QString safeRelativePath(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return {};
    for (const QString &part : path.split(QLatin1Char('/')))
        if (!isPlainFileName(part))
            return {};
    return path;
}

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

int unpackCommand(const CommandContext &context)
{
    const QString path = context.arguments.at(0);
    const QString folder = QDir::cleanPath(QFileInfo(context.arguments.at(1)).absoluteFilePath());
    QTextStream &err = context.err;
    if (QFileInfo::exists(folder)) {
        err << QStringLiteral("xxcj-package: 目标文件夹已存在：%1").arg(folder) << Qt::endl;
        return CannotRun;
    }

    QString problem;
    std::unique_ptr<PackageReader> reader = PackageReader::open(path, context.packageKey, &problem);
    if (!reader) {
        err << QStringLiteral("xxcj-package: ") << problem << Qt::endl;
        return ProblemsFound;
    }
    QStringList targets;
    for (const PackageReader::Entry &entry : reader->entries()) {
        const QString relative = safeRelativePath(entry.name);
        if (relative.isEmpty()) {
            err << QStringLiteral("xxcj-package: 条目名 %1 会写到目标文件夹之外，不解包").arg(entry.name) << Qt::endl;
            return ProblemsFound;
        }
        targets << relative;
    }

    // The contents are personal data: the folder and everything in it are the owner's alone.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, OwnerFolder)) {
        err << QStringLiteral("xxcj-package: 无法创建文件夹 %1").arg(folder) << Qt::endl;
        return CannotRun;
    }
    int failures = 0;
    int written = 0;
    for (int i = 0; i < reader->entries().size(); ++i) {
        const QString target = folder + QLatin1Char('/') + targets.at(i);
        problem.clear();
        if (reader->entries().at(i).isFolder()) {
            QDir().mkpath(target);
            QFile::setPermissions(target, OwnerFolder);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        SafeFileWriter file(target);
        bool ok = file.open();
        if (!ok)
            problem = targets.at(i) + QStringLiteral("：") + file.error();
        ok = ok && reader->read(
                       i, [&](QByteArrayView chunk) { return file.write(chunk); }, &problem);
        if (ok && !file.commit()) {
            problem = targets.at(i) + QStringLiteral("：") + file.error();
            ok = false;
        }
        if (!ok) {
            if (problem.isEmpty())
                problem = targets.at(i) + QStringLiteral("：") + file.error();
            err << QStringLiteral("xxcj-package: ") << problem << Qt::endl;
            ++failures;
            continue;
        }
        ++written;
    }
    context.out << QStringLiteral("已解包 %1 个文件到 %2").arg(written).arg(folder) << Qt::endl;
    return failures == 0 ? Done : ProblemsFound;
}
