#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class Store;

// Encrypted copies of the store in AppDir/Backup/LocalRes-<yyyyMMddHHmmss>.dll. A copy is
// written under a temporary name, synced, opened with the key and checked with quick_check
// before it is renamed into place; only then are copies beyond the newest ten removed.

inline constexpr int KeptBackups = 10;

struct BackupInfo {
    QString path;
    QDateTime time; // from the file name
    qint64 size = 0;
};

// AppDir/LocalRes.dll and AppDir/Backup.
QString storeFilePath(const QString &appDir);
QString backupFolder(const QString &appDir);

// The copies in the backup folder, newest first. Temporary and foreign files are not listed.
QList<BackupInfo> listBackups(const QString &appDir);

// Opens a database file read-only with the key, runs PRAGMA quick_check and looks for the tables
// and columns the program needs (schemaProblem). Empty when the file is sound, otherwise the
// reason (cannot be opened, the check's first findings, or what is missing).
QString checkStoreFile(const QString &path, const QString &key);

// The newest copy that still passes checkStoreFile: a copy can have been damaged since it was made.
std::optional<BackupInfo> newestProvenBackup(const QString &appDir, const QString &key);

// Removes what a killed backup or restore left behind: temporary copies in the backup folder
// whose program no longer runs, and LocalRes.dll.restore. The caller holds the installation's
// shared lock, so no restore is under way. Gives the paths removed.
QStringList removeInterruptedCopies(const QString &appDir);

// Persons per category code (t_jbqk.RCLX) in a database file; false when it cannot be read.
bool countPersonsPerCategory(const QString &path, const QString &key, QMap<QString, qint64> *counts,
                             QString *error = nullptr);

struct BackupResult {
    bool ok = false;
    QString path;         // the proven copy
    QString error;        // why there is none
    bool damaged = false; // the store itself failed: a page that does not read, or quick_check findings
};

// Writes a proven copy of AppDir/LocalRes.dll from a connection of its own, so it may run on
// any thread: the file's bytes under a read transaction, then quick_check of the copy. stop(),
// when given, is asked after the copy; true abandons it. The clean-up
// of old copies spares the copy named by spare (the one about to be restored).
BackupResult writeBackup(const QString &appDir, const QString &key, const std::function<bool()> &stop = {},
                         const QString &spare = {});

// A proven copy of what the open connection sees, written through the engine's online backup
// from that connection: for a store whose file was removed or replaced while the program ran
// (Store::fileReplaced), whose saves would otherwise vanish when the connection closes.
BackupResult backupOpenStore(Store &store, const QString &appDir, const QString &key);

// The check at start: quick_check of the store without holding it for the whole check. A copy
// is made as for a backup (a save meanwhile waits for the length of a plain file copy) and
// checked, then removed. ok when the store is sound; damaged when it is not.
BackupResult checkStoreByCopy(const QString &appDir, const QString &key, const std::function<bool()> &stop = {});

// A store too damaged to be backed up is kept as it is before a restore replaces it: a second
// name for the same file, Backup/LocalRes-<stamp>.replaced (not listed, never cleaned up).
bool keepStoreAsIs(const QString &appDir, QString *kept, QString *error);

// Keeps the Access file an old installation ran on as Backup/LocalRes-access-<stamp>.mdb,
// owner-only: copied under a temporary name, synced, renamed. source itself is not touched.
bool keepAccessFile(const QString &appDir, const QString &source, const QString &stamp, QString *kept,
                    QString *error);

// Replaces AppDir/LocalRes.dll by a proven copy of backupFile. The caller holds the
// installation's exclusive lock (no connection to the store is open anywhere). The chosen
// file is checked first and its copy again before the rename; the store is untouched on failure.
bool restoreBackupFile(const QString &appDir, const QString &key, const QString &backupFile, QString *error);
