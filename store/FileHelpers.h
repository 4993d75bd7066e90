#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

// true when name can be used as one file name inside a folder: not empty, not "." or "..",
// no "/" and no NUL, and at most 255 bytes in the file system's encoding.
bool isPlainFileName(const QString &name);

// A file written under a hidden temporary name beside its place (".name.XXXXXX") and renamed
// into place by commit() once complete and synced, the folder synced after it, so the name holds
// the whole file or what it held before. The temporary file is owner-only from its creation, so
// nobody can open it before its permissions are set; commit() gives it the final ones. A writer
// that is not committed takes its temporary file with it. The first failure sticks: later calls
// do nothing and give false, and error() has the system's reason, such as a full disk.
class SafeFileWriter {
public:
    enum class Access { OwnerOnly, Shared }; // 0600 or 0644 once in place
    // Each file synced on commit, or left to the caller, who writes many files and then makes
    // them durable at once with syncFileSystem().
    enum class Sync { OnCommit, ByCaller };

    explicit SafeFileWriter(const QString &path, Access access = Access::OwnerOnly, Sync sync = Sync::OnCommit);

    bool open();
    bool write(QByteArrayView bytes);
    // What other has written follows what is written here.
    bool append(const SafeFileWriter &other);
    // The temporary file's descriptor, for writes at given places; -1 until open.
    int handle() const;
    bool commit();

    bool isOk() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool fail(const QString &reason);
    bool failWithErrno();

    QString m_path;
    Access m_access;
    Sync m_sync;
    QTemporaryFile m_file;
    qint64 m_size = 0;
    bool m_ok = false;
    QString m_error;
};

// Writes bytes through a SafeFileWriter, so the file is complete or absent. ownerOnly makes it
// readable by the owner alone (0600), otherwise it is 0644. On failure *error (when given) has
// the system's reason.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly = false,
                         QString *error = nullptr);

// Creates or replaces path with exactly bytes, owner-only, as writeFileAtomically.
bool WriteTextFile(const QString &path, const QByteArray &bytes);

// Writes all of bytes to the open file's descriptor, past Qt's buffer, so that a write the
// disk refuses half-way (a full disk) is told with the system's reason in *error; Qt's own
// write reports a short write without one.
bool writeAllTo(int fd, const char *data, qint64 size, QString *error);

// Appends the first size bytes of the file open as from to the file open as to, at its
// position, inside the kernel where it can (no copy through this process). *error as for
// writeAllTo.
bool copyAllTo(int from, qint64 size, int to, QString *error);

// Makes the last rename or creation inside folder durable.
void syncFolder(const QString &folder);

// Makes everything written to the file system that holds folder durable, in one call.
void syncFileSystem(const QString &folder);

// Removes a folder with everything in it; failures are ignored.
void DeleteFolderTree(const QString &path);
