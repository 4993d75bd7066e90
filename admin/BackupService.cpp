#include "admin/BackupService.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"

#include <QDate>
#include <QMetaObject>

namespace {

// The newest copy that still passes its check; a copy can have been damaged since it was made.
QString newestSoundBackup(const QString &appDir, const QString &key)
{
    for (const BackupInfo &backup : listBackups(appDir)) {
        if (checkStoreFile(backup.path, key).isEmpty())
            return backup.path;
    }
    return {};
}

bool hasBackupOfToday(const QString &appDir)
{
    const QList<BackupInfo> backups = listBackups(appDir);
    return !backups.isEmpty() && backups.first().time.date() == QDate::currentDate();
}

} // namespace

BackupService::BackupService(AppContext &ctx, QObject *parent)
    : QObject(parent)
    , m_ctx(ctx)
    , m_appDir(ctx.AppDir)
    , m_key(ctx.deployment.DatabasePassword)
{
}

BackupService::~BackupService()
{
    m_stop = true;
    m_queue.clear();
    if (m_worker.joinable())
        m_worker.join();
}

void BackupService::startupCheck()
{
    enqueue([this] {
        const QString reason = checkStoreFile(storeFilePath(m_appDir), m_key);
        if (!reason.isEmpty()) {
            const QString sound = newestSoundBackup(m_appDir, m_key);
            deliver([this, reason, sound] {
                LogToPane(m_ctx, QStringLiteral("本地数据库检查发现损坏：") + reason);
                emit damageFound(reason, sound);
            });
            return;
        }
        if (hasBackupOfToday(m_appDir))
            return;
        const BackupResult result = writeBackup(m_appDir, m_key, [this] { return m_stop.load(); });
        deliver([this, result] { logBackup(result); });
    });
}

void BackupService::backup()
{
    enqueue([this] {
        const BackupResult result = writeBackup(m_appDir, m_key, [this] { return m_stop.load(); });
        deliver([this, result] { logBackup(result); });
    });
}

void BackupService::logBackup(const BackupResult &result)
{
    if (result.ok)
        LogToPane(m_ctx, QStringLiteral("数据已备份：") + result.path);
    else
        LogToPane(m_ctx, QStringLiteral("数据备份失败：") + result.error);
    emit backupFinished(result);
}

void BackupService::enqueue(Task task)
{
    m_queue.append(std::move(task));
    if (!m_worker.joinable())
        startNext();
}

void BackupService::startNext()
{
    if (m_queue.isEmpty()) {
        emit idle();
        return;
    }
    Task task = m_queue.takeFirst();
    m_worker = std::thread([this, task = std::move(task)] {
        task();
        // The hand-over runs on the window's thread: it joins this thread and starts the next task.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_worker.join();
                startNext();
            },
            Qt::QueuedConnection);
    });
}

void BackupService::deliver(std::function<void()> onUiThread)
{
    QMetaObject::invokeMethod(this, std::move(onUiThread), Qt::QueuedConnection);
}
