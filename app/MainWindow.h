#pragma once

#include "export/ExportJob.h"
#include "store/legacy/LegacyImport.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class ActivityLog;
class BackupService;
class DockPane;
class InstallationLock;
class GroupBar;
class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct Finding;
class QScrollArea;
class Store;
struct AppContext;

// 宋体 at 16 pixels, falling back to the CJK serif fonts of Linux.
QFont mainWindowFont();

// The main window "信息采集": the group bar of every function on the left, the work area
// PanelGround (docked forms and the message pane MemoTishi) on the right.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class StartResult { Ready, StoreFailed, LoginCancelled };
    // Shows the login and fills ctx.Session; false when the operator cancelled.
    using LoginStep = std::function<bool(AppContext &)>;

    explicit MainWindow(AppContext &ctx, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Everything before the window is shown: folders, database, export folder, login.
    StartResult FormCreate();
    // Replaces the modal login (tests log in without a dialog).
    void setLoginStep(LoginStep step);
    // Replaces the dialog that confirms the conversion of an old Access database whose
    // password differs from this installation's.
    void setLegacyLoginStep(LegacyLoginAsk step);

    QAction *action(const QString &name) const;
    BackupService *backupService() const { return m_backups; }
    // "数据备份与恢复"; selected names the copy to put first in focus (the newest sound one).
    void systemBackupExecute(const QString &selected = {});
    // The copy chosen in the restore window: the session has ended and main replaces the store
    // with it before the login is shown again. Empty when the program simply ends.
    QString pendingRestore() const { return m_pendingRestore; }
    DockPane *panelGround() const { return m_panelGround; }
    QPlainTextEdit *memoTishi() const { return m_memoTishi; }
    ExportJob *exportJob() const { return m_exportJob; }
    QProgressBar *exportProgress() const { return m_exportProgress; }
    QPushButton *showFindingsButton() const { return m_showFindings; }

    // The docking step: a form is made once by create(), later calls bring the same one forward.
    // create() may give nullptr (nothing to dock); then nothing happens. When the form closes
    // itself, the keyboard goes back to the group bar item of openedBy.
    QWidget *dockForm(const QString &key, const std::function<QWidget *(QWidget *parent)> &create,
                      QAction *openedBy = nullptr);
    // The export actions' first step: the message pane in front of every docked form.
    void showMessagePane();
    // The state of the export's package; closing is refused while it is 999.
    ExportJob::TimerJiamiState timerJiamiTag() const;
    // Replaces where the package state is read from (tests cannot hold an export mid-encryption).
    void setTimerJiamiTagSource(std::function<ExportJob::TimerJiamiState()> source);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildGroupBar();
    QAction *addAction(const QString &name, const QString &caption, const QString &hint, bool enabled);
    void FormShow();
    void runExport(ExportKind kind);
    void onExportProgress(int filesDone, int filesTotal, qint64 rowsDone);
    void onExportCompressing(qint64 archiveBytes, qint64 filesBytes);
    void onExportStage(ExportJob::Stage stage);
    void onStoreDamaged(const QString &reason, const QString &newestSound, const QDateTime &soundTime);
    // The installation's shared lock; false, the operator told, while a restore holds it.
    bool takeInstallationLock();
    // A store that would not open: the newest proven backup is offered, and chosen by an account
    // of that copy that may restore, it becomes pendingRestore().
    void offerRestoreAtStart();
    // What a killed backup, restore or export left behind, removed before the login.
    void removeInterruptedWork();
    QWidget *showDataCheck();
    // The finding's person in its category form, at the finding's page and field.
    void openFinding(const Finding &finding);

    AppContext &m_ctx;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<InstallationLock> m_lock;
    BackupService *m_backups = nullptr;
    QString m_pendingRestore;
    LoginStep m_loginStep;
    LegacyLoginAsk m_legacyLoginStep;
    std::function<ExportJob::TimerJiamiState()> m_timerJiamiTagSource;
    bool m_shownOnce = false;

    GroupBar *m_groupBar = nullptr;
    QScrollArea *m_scrollBox = nullptr;
    DockPane *m_panelGround = nullptr;
    QPlainTextEdit *m_memoTishi = nullptr;
    ActivityLog *m_activityLog = nullptr;
    QProgressBar *m_exportProgress = nullptr;
    QPushButton *m_showFindings = nullptr; // the check of the last package found something
    QList<qint64> m_checkedPersons;        // the persons of that package
    QList<QLabel *> m_userInfo;
    QList<QAction *> m_actions;
    QHash<QString, QPointer<QWidget>> m_docked;
    QHash<QWidget *, QAction *> m_openedBy;
    ExportJob *m_exportJob = nullptr;
};
