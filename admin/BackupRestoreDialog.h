#pragma once

#include "store/Backups.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <thread>

struct AppContext;
class QLabel;
class QPushButton;
class QTableWidget;

// "数据备份与恢复": the copies of the store, newest first, with their time, size and the
// persons of each category read from the copy itself; "恢复" replaces the store by the chosen one.
class BackupRestoreDialog : public QDialog {
    Q_OBJECT
public:
    // Asked before anything is done; false (after telling the operator why) refuses the restore.
    using MayRestore = std::function<bool()>;
    // Called with a proven copy once the current store is backed up; ends the session.
    using Restore = std::function<void(const QString &backupFile)>;

    BackupRestoreDialog(AppContext &ctx, MayRestore mayRestore, Restore restore, QWidget *parent = nullptr);
    ~BackupRestoreDialog() override;

    // Makes the copy at path the current row (the newest sound copy after a failed check).
    void selectBackup(const QString &path);
    QTableWidget *backupList() const { return m_list; }

public slots:
    void btnRestoreClick();

private:
    void fillList();
    void startCounting();
    void setBusy(const QString &status);

    AppContext &m_ctx;
    MayRestore m_mayRestore;
    Restore m_restore;
    QList<BackupInfo> m_backups;
    QTableWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_btnRestore = nullptr;
    QPushButton *m_btnClose = nullptr;
    std::thread m_counter;
    std::atomic<bool> m_stopCounting{false};
};
