#include "export/package/PackageReader.h"
#include "store/FileHelpers.h"
#include "tools/package/PackageCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The entry's path below the target folder: every part a plain file name ("\" counts as a
// separator too), nothing absolute. Empty with *why set otherwise.
QString safeRelativePath(const QString &name, QString *why)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString outside = QStringLiteral("条目名 %1 会写到目标文件夹之外，不解包").arg(name);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'))) {
        *why = outside;
        return {};
    }
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (QFile::encodeName(part).size() > 255) {
            *why = QStringLiteral("条目名 %1 中有一段超过文件系统允许的 255 字节，不解包").arg(name);
            return {};
        }
        if (!isPlainFileName(part)) {
            *why = outside;
            return {};
        }
    }
    return path;
}

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes the folders of relative below root, each owner-only like root itself.
bool makeFolders(const QString &root, const QString &relative)
{
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isDir())
            continue;
        if (!QDir().mkdir(path) || !QFile::setPermissions(path, OwnerFolder))
            return false;
    }
    return true;
}

// Everything written goes to the disk at once at the end: a sync per file would make a package
// of many photos take many times longer to unpack than to read.
void syncAll(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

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
        const QString relative = safeRelativePath(entry.name, &problem);
        if (relative.isEmpty()) {
            err << QStringLiteral("xxcj-package: ") << problem << Qt::endl;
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
            if (!makeFolders(folder, targets.at(i))) {
                err << QStringLiteral("xxcj-package: 无法创建文件夹 %1").arg(target) << Qt::endl;
                ++failures;
            }
            continue;
        }
        const QString parent = targets.at(i).section(QLatin1Char('/'), 0, -2);
        // Written under a temporary name and renamed, so a file is there whole or not at all.
        QFile file(QFileInfo(target).absolutePath() + QStringLiteral("/.unpack-%1.part").arg(i));
        bool ok = makeFolders(folder, parent) && file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                  file.setPermissions(OwnerFile);
        if (!ok)
            problem = targets.at(i) + QStringLiteral("：") + file.errorString();
        ok = ok && reader->read(
                       i, [&](QByteArrayView chunk) { return file.write(chunk.data(), chunk.size()) == chunk.size(); },
                       &problem);
        if (file.isOpen())
            file.close();
        if (ok && (file.error() != QFileDevice::NoError || !file.rename(target))) {
            problem = targets.at(i) + QStringLiteral("：") + file.errorString();
            ok = false;
        }
        if (!ok) {
            if (problem.isEmpty())
                problem = targets.at(i) + QStringLiteral("：") + file.errorString();
            file.remove();
            err << QStringLiteral("xxcj-package: ") << problem << Qt::endl;
            ++failures;
            continue;
        }
        ++written;
    }
    syncAll(folder);
    context.out << QStringLiteral("已解包 %1 个文件到 %2").arg(written).arg(folder) << Qt::endl;
    return failures == 0 ? Done : ProblemsFound;
}
