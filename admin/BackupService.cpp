#include "admin/BackupService.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"

#include <QDate>
#include <QMetaObject>

namespace {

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
        // The day's first backup is the check as well: its copy holds the store's pages as they are.
        const bool backupDue = !hasBackupOfToday(m_appDir);
        const auto stop = [this] { return m_stop.load(); };
        const BackupResult result =
            backupDue ? writeBackup(m_appDir, m_key, stop) : checkStoreByCopy(m_appDir, m_key, stop);
        if (backupDue || result.damaged)
            report(result);
        else if (!result.ok && !m_stop)
            deliver([this, reason = result.error] {
                LogToPane(m_ctx, QStringLiteral("本地数据库检查未能完成：") + reason);
            });
    });
}

void BackupService::backup()
{
    enqueue([this] { report(writeBackup(m_appDir, m_key, [this] { return m_stop.load(); })); });
}

void BackupService::report(const BackupResult &result)
{
    // A copy given up at the program's end says nothing about the store.
    if (m_stop)
        return;
    if (!result.damaged) {
        deliver([this, result] { logBackup(result); });
        return;
    }
    const std::optional<BackupInfo> sound = newestProvenBackup(m_appDir, m_key);
    deliver([this, reason = result.error, sound] {
        // The findings are for whoever mends the store: the day's log keeps them, the pane does not.
        LogToPane(m_appDir, QStringLiteral("本地数据库检查发现损坏：") + reason, nullptr);
        LogToPane(m_ctx, QStringLiteral("本地数据库检查发现损坏，详情已记入当天的日志。"));
        emit damageFound(reason, sound ? sound->path : QString(), sound ? sound->time : QDateTime());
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
