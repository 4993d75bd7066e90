/*
 * Does the POSIX file work of the store: loops that finish partial writes and copies, and a writer
 * on top of them that swaps a complete file into place. The calls run open(), then write() and
 * append() as needed, then commit(); m_ok carries the outcome along, so a caller may test only the
 * last one. Bytes go straight to the descriptor, so none wait in Qt's buffer when commit() syncs.
 */
#include "store/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    // The limit counts encoded bytes, not characters: in UTF-8 a name of 85 Chinese characters of
    // three bytes each is 255 bytes and passes, while 86 make 258 and fail.
    return QFile::encodeName(name).size() <= 255;
}

void syncFileSystem(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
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
        // A write of 0 bytes leaves errno unset, so it is reported as a full disk; going round
        // again could loop for ever.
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
    // The kernel advances at by what it copied, which is why the loop never adds n itself. The
    // target has no offset argument, so its own position moves on.
    off_t at = 0;
    while (at < size) {
        const ssize_t n = ::copy_file_range(from, &at, to, nullptr, size_t(size - at), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            continue;
        // Some file systems cannot copy between files in the kernel: the rest goes through here.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            // The fallback resumes at the same offset, so bytes the kernel already copied are not
            // written twice.
            QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
            while (at < size) {
                // pread leaves the source's file position alone, so a writer being appended from
                // can still go on writing at its end.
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

SafeFileWriter::SafeFileWriter(const QString &path, Access access, Sync sync)
    : m_path(path)
    , m_access(access)
    , m_sync(sync)
{
    const QFileInfo info(path);
    // The temporary file must share the target's folder, because rename() cannot move a file
    // across file systems.
    m_file.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
}

bool SafeFileWriter::open()
{
    m_ok = m_file.open();
    if (!m_ok)
        m_error = m_file.errorString();
    return m_ok;
}

bool SafeFileWriter::write(QByteArrayView bytes)
{
    if (m_ok && !writeAllTo(m_file.handle(), bytes.data(), bytes.size(), &m_error))
        m_ok = false;
    // Counts only bytes that passed through write() and append(); append() takes the other
    // writer's count as the length to copy.
    if (m_ok)
        m_size += bytes.size();
    return m_ok;
}

bool SafeFileWriter::append(const SafeFileWriter &other)
{
    if (m_ok && !copyAllTo(other.m_file.handle(), other.m_size, m_file.handle(), &m_error))
        m_ok = false;
    if (m_ok)
        m_size += other.m_size;
    return m_ok;
}

int SafeFileWriter::handle() const
{
    return m_file.isOpen() ? m_file.handle() : -1;
}

bool SafeFileWriter::fail(const QString &reason)
{
    m_ok = false;
    m_error = reason;
    return false;
}

bool SafeFileWriter::failWithErrno()
{
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
}

bool SafeFileWriter::commit()
{
    if (!m_ok)
        return false;
    // The data is synced before the rename; otherwise a power loss could leave the final name on a
    // file whose contents never reached the disk.
    if (m_sync == Sync::OnCommit && ::fsync(m_file.handle()) != 0)
        return failWithErrno();
    if (m_access == Access::Shared && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return fail(m_file.errorString());
    const QString temporary = m_file.fileName();
    m_file.close();
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        return failWithErrno();
    // Auto-removal stays on until the rename has succeeded, so an earlier failure still cleans up
    // the temporary file.
    m_file.setAutoRemove(false);
    if (m_sync == Sync::OnCommit)
        syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    SafeFileWriter file(path, ownerOnly ? SafeFileWriter::Access::OwnerOnly : SafeFileWriter::Access::Shared);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.error();
    return ok;
}

bool WriteTextFile(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, bytes, true);
}

void DeleteFolderTree(const QString &path)
{
    // QDir treats an empty path as the current directory, so without this test the working folder
    // would be removed.
    if (path.isEmpty())
        return;
    QDir(path).removeRecursively();
}
