#pragma once

#include "store/Backups.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

struct AppContext;

// The store's background work: the check at start, the daily backup and the backup after
// every export. Each task runs on a thread of its own, one after the other, with its own
// connections, so the window never waits for it; its outcome is written to the pane.
class BackupService : public QObject {
    Q_OBJECT
public:
    explicit BackupService(AppContext &ctx, QObject *parent = nullptr);
    // Stops a copy in progress and waits for the task to end.
    ~BackupService() override;

    // quick_check of the store through a copy (the day's backup when none of today exists yet);
    // a damaged store is reported with damageFound instead of a backup line.
    void startupCheck();
    // A backup now (after an export).
    void backup();
    bool isBusy() const { return m_worker.joinable(); }

signals:
    void backupFinished(const BackupResult &result);
    // The store failed its check; newestSound is the newest copy that passes it (empty when
    // none), made at soundTime.
    void damageFound(const QString &reason, const QString &newestSound, const QDateTime &soundTime);
    // Every queued task has ended.
    void idle();

private:
    using Task = std::function<void()>; // runs on the worker, reports through deliver()
    void enqueue(Task task);
    void startNext();
    void deliver(std::function<void()> onUiThread);
    // On the worker: a damaged store is reported as such, any other outcome as the backup's line.
    void report(const BackupResult &result);
    void logBackup(const BackupResult &result);

    AppContext &m_ctx;
    QString m_appDir;
    QString m_key;
    QList<Task> m_queue;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};
