#pragma once

#include <QByteArray>
#include <QString>

// true when name can be used as one file name inside a folder: not empty, not "." or "..",
// no "/" and no NUL, and at most 255 bytes in the file system's encoding.
bool isPlainFileName(const QString &name);

// Writes bytes through a temporary name and renames it into place, then syncs the folder,
// so the file is complete or absent. ownerOnly makes it readable by the owner alone (0600),
// otherwise it is 0644; the temporary file is owner-only from its creation either way.
// On failure *error (when given) has the system's reason, such as a full disk.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly = false,
                         QString *error = nullptr);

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

// Removes a folder with everything in it; failures are ignored.
void DeleteFolderTree(const QString &path);
