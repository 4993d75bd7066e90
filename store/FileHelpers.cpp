#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    return QFile::encodeName(name).size() <= 255;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAllTo(int fd, const char *data, qint64 size, QString *error)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool copyAllTo(int from, qint64 size, int to, QString *error)
{
    off_t at = 0;
    while (at < size) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size_t(size - at), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            continue;
        // Some file systems cannot copy between files in the kernel: the rest goes through here.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
            while (at < size) {
                const ssize_t got = ::pread(from, chunk.data(), size_t(std::min<qint64>(chunk.size(), size - at)), at);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    if (error)
                        *error = QString::fromLocal8Bit(std::strerror(got < 0 ? errno : EIO));
                    return false;
                }
                if (!writeAllTo(to, chunk.constData(), got, error))
                    return false;
                at += got;
            }
            return true;
        }
        // Nothing copied: the source ended before size.
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO));
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    QString scratch;
    QString &reason = error ? *error : scratch;
    auto systemFailure = [&reason] {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    // A temporary file is created owner-only from its first moment, so nobody can open it
    // before its permissions are set; it gets the final ones only when it is complete.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        reason = file.errorString();
        return false;
    }
    if (!writeAllTo(file.handle(), bytes.constData(), bytes.size(), &reason))
        return false;
    if (::fsync(file.handle()) != 0)
        return systemFailure();
    if (!ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther)) {
        reason = file.errorString();
        return false;
    }
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return systemFailure();
    file.setAutoRemove(false);
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

void DeleteFolderTree(const QString &path)
{
    if (path.isEmpty())
        return;
    QDir(path).removeRecursively();
}
