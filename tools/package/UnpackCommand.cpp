/*
 * Unpacks a package into a new folder that its owner alone can enter. All entry names are checked
 * and turned into relative paths before anything is created, so one unacceptable name leaves the
 * disk untouched. The entries are then written one by one, each file being committed only after
 * its whole content was read. An entry that fails is reported and counted while the others go on,
 * and the file system is synced once after the last.
 */
#include "export/package/PackageReader.h"
#include "store/FileHelpers.h"
#include "tools/package/PackageCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The entry's path below the target folder: every part a plain file name ("\" counts as a
// separator too), nothing absolute. Empty with *why set otherwise.
QString safeRelativePath(const QString &name, QString *why)
{
    // Backslashes become slashes first, so the checks below see one kind of separator: "PIC\a.jpg"
    // is treated as "PIC/a.jpg". The closing slash of a folder entry is dropped, as it would leave
    // an empty last part in the split.
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString outside = QStringLiteral("条目名 %1 会写到目标文件夹之外，不解包").arg(name);
    // An entry named "/" is already empty by now and is caught here. The colon is refused for the
    // sake of drive prefixes such as "C:".
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'))) {
        *why = outside;
        return {};
    }
    for (const QString &part : path.split(QLatin1Char('/'))) {
        // Measured in encoded bytes, not characters: in UTF-8 a common Chinese character takes 3
        // bytes, so 86 of them make 258 and are refused.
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

// Makes the folders of relative below root, each owner-only like root itself.
bool makeFolders(const QString &root, const QString &relative)
{
    // Goes down one level at a time, because each new folder needs its own permissions: "a/b"
    // makes root/a, then root/a/b. Folders already there are skipped. An empty relative path has
    // no parts and succeeds, which serves files directly below root.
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

} // namespace

int unpackCommand(const CommandContext &context)
{
    const QString path = context.arguments.at(0);
    const QString folder = QDir::cleanPath(QFileInfo(context.arguments.at(1)).absoluteFilePath());
    QTextStream &err = context.err;
    // Refusing any existing target keeps the unpacked files from mixing with or replacing older
    // ones.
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
    // targets.at(i) belongs to entries().at(i); the loop below relies on the two lists having the
    // same order and length.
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
        // Clears the message of an earlier entry, since an empty problem is what later tells that
        // the reason has to come from the file.
        problem.clear();
        if (reader->entries().at(i).isFolder()) {
            if (!makeFolders(folder, targets.at(i))) {
                err << QStringLiteral("xxcj-package: 无法创建文件夹 %1").arg(target) << Qt::endl;
                ++failures;
            }
            continue;
        }
        // Synced all at once at the end: a sync per file makes a package of many photos take
        // many times longer to unpack than to read.
        SafeFileWriter file(target, SafeFileWriter::Access::OwnerOnly, SafeFileWriter::Sync::ByCaller);
        // Drops the last part of the path: "PIC/a.jpg" gives "PIC" and "a.txt" gives an empty
        // string. This makes the parent folders even when the package has no entry for them.
        const bool folders = makeFolders(folder, targets.at(i).section(QLatin1Char('/'), 0, -2));
        bool ok = folders && file.open();
        if (!ok)
            problem = targets.at(i) + QStringLiteral("：") + (folders ? file.error() : QStringLiteral("无法创建其文件夹"));
        // The content passes through in chunks and is not collected in memory here. After a failed
        // open nothing is read.
        ok = ok && reader->read(
                       i, [&](QByteArrayView chunk) { return file.write(chunk); }, &problem);
        if (ok && !file.commit()) {
            problem = targets.at(i) + QStringLiteral("：") + file.error();
            ok = false;
        }
        if (!ok) {
            // A failed write inside the callback can end the read without a message of its own;
            // the writer's error is used then.
            if (problem.isEmpty())
                problem = targets.at(i) + QStringLiteral("：") + file.error();
            err << QStringLiteral("xxcj-package: ") << problem << Qt::endl;
            ++failures;
            continue;
        }
        ++written;
    }
    // Makes up for the syncs left to the caller above, and also runs when some entries failed.
    syncFileSystem(folder);
    context.out << QStringLiteral("已解包 %1 个文件到 %2").arg(written).arg(folder) << Qt::endl;
    return failures == 0 ? Done : ProblemsFound;
}
