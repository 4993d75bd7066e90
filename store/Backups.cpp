#include "store/Backups.h"

#include "store/FileHelpers.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMddHHmmss");

QString backupName(const QDateTime &time)
{
    return QStringLiteral("LocalRes-") + time.toString(kStampFormat) + QStringLiteral(".dll");
}

QString systemError()
{
    return QString::fromLocal8Bit(strerror(errno));
}

bool renameInto(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1: %2").arg(from, systemError());
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

// A byte-for-byte copy, owner-only, synced; refuses to write over anything.
bool copyOwnerOnly(const QString &from, const QString &to, QString *error)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, systemError());
        return false;
    }
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(to, systemError());
        ::close(in);
        return false;
    }
    // The kernel copies without the bytes passing through this process; a file system that
    // cannot (or an old kernel) gets the plain read and write.
    bool ok = true;
    ssize_t n;
    while ((n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {
    }
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
        std::vector<char> chunk(1 << 20);
        while (ok && (n = ::read(in, chunk.data(), chunk.size())) > 0) {
            for (ssize_t done = 0, w; ok && done < n; done += w)
                ok = (w = ::write(out, chunk.data() + done, size_t(n - done))) > 0;
        }
    }
    ok = ok && n == 0 && ::fsync(out) == 0;
    if (!ok)
        *error = QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, systemError());
    ::close(out);
    ::close(in);
    if (!ok)
        QFile::remove(to);
    return ok;
}

void removeOldBackups(const QString &appDir, const QString &spare)
{
    const QString spared = spare.isEmpty() ? QString() : QFileInfo(spare).absoluteFilePath();
    const QList<BackupInfo> backups = listBackups(appDir);
    for (qsizetype i = KeptBackups; i < backups.size(); ++i) {
        if (backups.at(i).path != spared)
            QFile::remove(backups.at(i).path);
    }
}

} // namespace

QString storeFilePath(const QString &appDir)
{
    return appDir + QStringLiteral("/LocalRes.dll");
}

QString backupFolder(const QString &appDir)
{
    return appDir + QStringLiteral("/Backup");
}

QList<BackupInfo> listBackups(const QString &appDir)
{
    static const QRegularExpression pattern(QStringLiteral("^LocalRes-(\\d{14})\\.dll$"));
    QList<BackupInfo> backups;
    const QFileInfoList files = QDir(backupFolder(appDir)).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QDateTime time = QDateTime::fromString(match.captured(1), kStampFormat);
        if (time.isValid())
            backups.append({file.absoluteFilePath(), time, file.size()});
    }
    return backups;
}

QString checkStoreFile(const QString &path, const QString &key)
{
    QString error;
    const std::unique_ptr<Store> store = Store::open(path, key, Store::Mode::ReadOnly, &error);
    if (!store)
        return error.isEmpty() ? QStringLiteral("cannot open %1").arg(path) : error;
    const auto rows = store->query(QStringLiteral("PRAGMA quick_check"));
    if (!rows)
        return store->lastError();
    QStringList findings;
    for (const QVariantList &row : rows->rows)
        findings.append(row.value(0).toString());
    // The check lists up to a hundred findings; the first few say enough.
    if (findings != QStringList{QStringLiteral("ok")})
        return findings.mid(0, 3).join(QLatin1String("; "));
    // Sound pages can still hold no usable store (a keyed file with no tables).
    return schemaProblem(*store);
}

std::optional<BackupInfo> newestProvenBackup(const QString &appDir, const QString &key)
{
    for (const BackupInfo &backup : listBackups(appDir)) {
        if (checkStoreFile(backup.path, key).isEmpty())
            return backup;
    }
    return std::nullopt;
}

bool countPersonsPerCategory(const QString &path, const QString &key, QMap<QString, qint64> *counts, QString *error)
{
    const std::unique_ptr<Store> store = Store::open(path, key, Store::Mode::ReadOnly, error);
    if (!store)
        return false;
    const auto rows = store->query(QStringLiteral("select RCLX, count(*) from t_jbqk group by RCLX"));
    if (!rows) {
        if (error)
            *error = store->lastError();
        return false;
    }
    counts->clear();
    for (const QVariantList &row : rows->rows)
        counts->insert(row.value(0).toString(), row.value(1).toLongLong());
    return true;
}

namespace {

// Two running copies of the program never share a temporary file.
QString processSuffix()
{
    return QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
}

bool processRuns(qint64 pid)
{
    return pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Temporary copies (and their journals) whose program is gone; a running copy's are its own.
QStringList removeOrphanedTemporaries(const QString &folder)
{
    static const QRegularExpression pattern(QStringLiteral("^LocalRes-.*\\.(\\d+)\\.tmp(-journal)?$"));
    QStringList removed;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("LocalRes-*.tmp*")}, QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (match.hasMatch() && !processRuns(match.captured(1).toLongLong()) &&
            QFile::remove(file.absoluteFilePath()))
            removed.append(file.absoluteFilePath());
    }
    return removed;
}

bool ensureBackupFolder(const QString &appDir, QString *error)
{
    const QString folder = backupFolder(appDir);
    removeOrphanedTemporaries(folder);
    if (QFileInfo(folder).isDir() ||
        QDir(appDir).mkdir(QStringLiteral("Backup"),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return true;
    *error = QStringLiteral("cannot create %1").arg(folder);
    return false;
}

// The newest copy always has the latest name, also when copies follow within one second
// (or the clock was set back): the clean-up of old copies goes by the names.
QString nextBackupPath(const QString &appDir)
{
    QDateTime time = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const QList<BackupInfo> existing = listBackups(appDir);
    if (!existing.isEmpty() && existing.first().time >= time)
        time = existing.first().time.addSecs(1);
    return backupFolder(appDir) + QLatin1Char('/') + backupName(time);
}

// A proven temporary copy takes its name; then copies beyond the newest ten go.
BackupResult putInPlace(const QString &appDir, const QString &temporary, const QString &target, const QString &spare)
{
    BackupResult result;
    if (!renameInto(temporary, target, &result.error)) {
        QFile::remove(temporary);
        return result;
    }
    removeOldBackups(appDir, spare);
    result.ok = true;
    result.path = target;
    return result;
}

// Copies the store's file into temporary, syncs and proves the copy. The copy
// holds the store's pages as they are, so a damaged page in the store fails it too (damaged).
BackupResult copyAndProve(const QString &appDir, const QString &key, const QString &temporary,
                          const std::function<bool()> &stop)
{
    BackupResult result;
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    const QString storeFile = storeFilePath(appDir);
    const std::unique_ptr<Store> source = Store::open(storeFile, key, Store::Mode::ReadOnly, &result.error);
    if (!source)
        return result;
    // Under the rollback journal a read transaction keeps every writer from committing, so the
    // file's bytes are one committed state, keyed and encrypted as the store is. A save meanwhile
    // waits for the length of a plain copy; the online backup would decrypt and encrypt every page
    // again and take some twenty-five times as long.
    bool copied = source->begin();
    if (copied && source->SqlScalar(QStringLiteral("select count(*) from sqlite_master")).isEmpty()) {
        result.error = source->lastError();
        copied = false;
    }
    copied = copied && copyOwnerOnly(storeFile, temporary, &result.error);
    source->commit();
    if (copied && stop && stop()) {
        result.error = QStringLiteral("the copy was stopped");
        copied = false;
    }
    if (copied) {
        // A damaged page is copied as it is: the copy's check tells damage of the store.
        const QString finding = checkStoreFile(temporary, key);
        if (!finding.isEmpty()) {
            result.error = finding;
            result.damaged = true;
            copied = false;
        }
    }
    if (!copied)
        QFile::remove(temporary);
    result.ok = copied;
    return result;
}

} // namespace

BackupResult writeBackup(const QString &appDir, const QString &key, const std::function<bool()> &stop,
                         const QString &spare)
{
    BackupResult result;
    if (!ensureBackupFolder(appDir, &result.error))
        return result;
    const QString target = nextBackupPath(appDir);
    const QString temporary = target + processSuffix();
    result = copyAndProve(appDir, key, temporary, stop);
    return result.ok ? putInPlace(appDir, temporary, target, spare) : result;
}

BackupResult backupOpenStore(Store &store, const QString &appDir, const QString &key)
{
    BackupResult result;
    if (!ensureBackupFolder(appDir, &result.error))
        return result;
    const QString target = nextBackupPath(appDir);
    const QString temporary = target + processSuffix();
    if (!store.copyOpenDatabaseTo(temporary, key, &result.error))
        return result;
    result.error = checkStoreFile(temporary, key);
    if (!result.error.isEmpty()) {
        result.damaged = true;
        QFile::remove(temporary);
        return result;
    }
    return putInPlace(appDir, temporary, target, {});
}

BackupResult checkStoreByCopy(const QString &appDir, const QString &key, const std::function<bool()> &stop)
{
    BackupResult result;
    if (!ensureBackupFolder(appDir, &result.error))
        return result;
    // The copy would fill the disk for the program's own saves, and fail anyway: the check waits
    // for a day with room.
    struct statvfs room {};
    const qint64 needed = QFileInfo(storeFilePath(appDir)).size();
    if (::statvfs(QFile::encodeName(backupFolder(appDir)).constData(), &room) == 0 &&
        qint64(room.f_bavail) * qint64(room.f_frsize) < needed) {
        result.error = QStringLiteral("%1 的可用空间（%2 MB）不足以复制数据库（%3 MB），本次跳过检查")
                           .arg(backupFolder(appDir))
                           .arg(qint64(room.f_bavail) * qint64(room.f_frsize) / (1024 * 1024))
                           .arg((needed + 1024 * 1024 - 1) / (1024 * 1024));
        return result;
    }
    const QString scratch = backupFolder(appDir) + QStringLiteral("/LocalRes-check") + processSuffix();
    result = copyAndProve(appDir, key, scratch, stop);
    QFile::remove(scratch);
    return result;
}

QStringList removeInterruptedCopies(const QString &appDir)
{
    QStringList removed = removeOrphanedTemporaries(backupFolder(appDir));
    const QString restore = storeFilePath(appDir) + QStringLiteral(".restore");
    for (const QString &path : {restore, restore + QStringLiteral("-journal")}) {
        if (QFileInfo::exists(path) && QFile::remove(path))
            removed.append(path);
    }
    return removed;
}

bool keepStoreAsIs(const QString &appDir, QString *kept, QString *error)
{
    if (!ensureBackupFolder(appDir, error))
        return false;
    *kept = backupFolder(appDir) + QStringLiteral("/LocalRes-") + QDateTime::currentDateTime().toString(kStampFormat) +
            QStringLiteral(".replaced");
    if (::link(QFile::encodeName(storeFilePath(appDir)).constData(), QFile::encodeName(*kept).constData()) != 0) {
        *error = QStringLiteral("cannot keep %1: %2").arg(storeFilePath(appDir), systemError());
        return false;
    }
    syncFolder(backupFolder(appDir));
    return true;
}

bool keepAccessFile(const QString &appDir, const QString &source, const QString &stamp, QString *kept,
                    QString *error)
{
    if (!ensureBackupFolder(appDir, error))
        return false;
    const QString target = backupFolder(appDir) + QStringLiteral("/LocalRes-access-") + stamp + QStringLiteral(".mdb");
    const QString temporary = target + processSuffix();
    QFile::remove(temporary);
    if (!copyOwnerOnly(source, temporary, error))
        return false;
    if (!renameInto(temporary, target, error)) {
        QFile::remove(temporary);
        return false;
    }
    *kept = target;
    return true;
}

bool restoreBackupFile(const QString &appDir, const QString &key, const QString &backupFile, QString *error)
{
    QString finding = checkStoreFile(backupFile, key);
    if (!finding.isEmpty()) {
        *error = finding;
        return false;
    }
    const QString store = storeFilePath(appDir);
    const QString temporary = store + QStringLiteral(".restore");
    QFile::remove(temporary);
    if (!copyOwnerOnly(backupFile, temporary, error))
        return false;
    finding = checkStoreFile(temporary, key);
    if (!finding.isEmpty()) {
        *error = finding;
        QFile::remove(temporary);
        return false;
    }
    // A journal left by the replaced file must never be played back onto the restored one.
    const QString journal = store + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
        *error = QStringLiteral("cannot remove %1").arg(journal);
        QFile::remove(temporary);
        return false;
    }
    if (!renameInto(temporary, store, error)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
