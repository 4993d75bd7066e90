#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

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
