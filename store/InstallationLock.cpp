#include "store/InstallationLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::unique_ptr<InstallationLock> InstallationLock::acquire(const QString &appDir, Kind kind, QString *error)
{
    // The folder, not the database file: a second descriptor on the database would drop the
    // engine's own record locks when it closes.
    const int fd = ::open(QFile::encodeName(appDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(appDir, QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    if (::flock(fd, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (error)
            *error = errno != EWOULDBLOCK ? QString::fromLocal8Bit(strerror(errno))
                     : kind == Kind::Shared ? QStringLiteral("正在从备份恢复本地数据库或进行其他独占操作")
                                            : QStringLiteral("另一个程序正在使用本地数据库");
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstallationLock>(new InstallationLock(fd));
}

InstallationLock::~InstallationLock()
{
    ::close(m_fd);
}
