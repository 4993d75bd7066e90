#include "app/MainWindow.h"

#include "admin/AccountEditor.h"
#include "admin/BackupRestoreDialog.h"
#include "admin/BackupService.h"
#include "admin/ChangePasswordDialog.h"
#include "admin/DictionaryEditor.h"
#include "admin/ReferenceDocuments.h"
#include "admin/ReferenceDownloads.h"
#include "admin/SettingsDialog.h"
#include "admin/WorkflowChart.h"
#include "app/DockPane.h"
#include "app/GroupBar.h"
#include "app/LegacyOwnerDialog.h"
#include "app/LoginDialog.h"
#include "app/Permissions.h"
#include "app/RestoreOffer.h"
#include "app/StartUp.h"
#include "entry/CategoryCatalogue.h"
#include "entry/CategoryForm.h"
#include "entry/CategoryForms.h"
#include "entry/IdentityNumber.h"
#include "export/ExportJob.h"
#include "export/ExportRecovery.h"
#include "review/DataCheck.h"
#include "review/DataCheckWindow.h"
#include "review/StatisticsWindow.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/DataSize.h"
#include "shell/Prompt.h"
#include "shell/ReplacedStore.h"
#include "shell/ShortcutList.h"
#include "store/Backups.h"
#include "store/ExportSettings.h"
#include "store/InstallationLock.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/legacy/AccessFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLockFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>

namespace {

bool defaultLogin(AppContext &ctx)
{
    LoginDialog login(ctx);
    return login.exec() == QDialog::Accepted;
}

} // namespace

QFont mainWindowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")});
    font.setPixelSize(16);
    return font;
}

MainWindow::MainWindow(AppContext &ctx, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
    , m_loginStep(defaultLogin)
    , m_legacyLoginStep(&LegacyOwnerDialog::ask)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("信息采集"));
    setMinimumWidth(130);
    setFont(mainWindowFont());

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_groupBar = new GroupBar(central);
    m_groupBar->setObjectName(QStringLiteral("RzGroupBar1"));
    m_groupBar->setFixedWidth(225);
    // The bar's items take the focus, not the scrolling frames around them: no invisible Tab stops.
    m_groupBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_groupBar);

    m_scrollBox = new QScrollArea(central);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setWidgetResizable(true);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_panelGround = new DockPane(m_scrollBox);
    m_panelGround->setObjectName(QStringLiteral("PanelGround"));
    m_panelGround->setBackgroundRole(QPalette::Window);
    m_panelGround->setAutoFillBackground(true);
    m_scrollBox->setWidget(m_panelGround);
    layout->addWidget(m_scrollBox, 1);
    setCentralWidget(central);

    m_memoTishi = new QPlainTextEdit(m_panelGround);
    m_memoTishi->setObjectName(QStringLiteral("MemoTishi"));
    m_memoTishi->setReadOnly(true);
    m_memoTishi->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memoTishi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoTishi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memoTishi->setBackgroundRole(QPalette::ToolTipBase);
    QPalette tip = m_memoTishi->palette();
    tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
    m_memoTishi->setPalette(tip);
    m_memoTishi->hide();
    m_activityLog = new ActivityLog(m_ctx.AppDir, this);
    connect(m_activityLog, &ActivityLog::lineLogged, m_memoTishi,
            [this](const QString &line) { appendToPane(m_memoTishi, line); });
    connect(m_activityLog, &ActivityLog::paneRequested, this, &MainWindow::showMessagePane);
    m_ctx.activityLog = m_activityLog;
    // A form closed from the keyboard hands it back to the item that opened it, ready for the next.
    connect(m_panelGround, &DockPane::pageClosed, this, [this](QWidget *page) {
        if (GroupBarItem *item = m_groupBar->itemFor(m_openedBy.value(page)))
            item->setFocus(Qt::OtherFocusReason);
    });

    m_exportProgress = new QProgressBar(this);
    m_exportProgress->setObjectName(QStringLiteral("ExportProgress"));
    m_exportProgress->setMaximumWidth(360);
    m_exportProgress->hide();
    statusBar()->addPermanentWidget(m_exportProgress);

    m_exportJob = new ExportJob(
        m_ctx, [this] { return BuildCategoryScope(m_ctx); }, this);
    m_exportJob->setDialogParent(this);
    connect(m_exportJob, &ExportJob::progress, this, &MainWindow::onExportProgress);
    connect(m_exportJob, &ExportJob::compressing, this, &MainWindow::onExportCompressing);
    connect(m_exportJob, &ExportJob::stageStarted, this, &MainWindow::onExportStage);
    connect(m_exportJob, &ExportJob::finished, m_exportProgress, &QWidget::hide);
    connect(m_exportJob, &ExportJob::finished, statusBar(), &QStatusBar::clearMessage);
    // Every package's persons are checked beside the compressor; the export only reports it.
    m_exportJob->setPackageCheck(
        [](const QString &dbPath, const QString &key, const QString &scope, const QList<qint64> &persons) {
            DataCheckRequest request;
            request.dbPath = dbPath;
            request.key = key;
            request.categoryScope = scope;
            request.persons = DataCheckRequest::Persons::Listed;
            request.listed = persons;
            request.today = QDate::currentDate();
            request.threads = 2;
            request.listLimit = 0;
            const DataCheckResult result = runDataCheck(request);
            return result.ok && result.persons > 0 ? findingsSummary(result) : QString();
        });
    m_showFindings = new QPushButton(QStringLiteral("查看待核对数据"), this);
    m_showFindings->setObjectName(QStringLiteral("BtnShowFindings"));
    m_showFindings->hide();
    statusBar()->addPermanentWidget(m_showFindings);
    connect(m_exportJob, &ExportJob::packageCheckFound, this, [this](const QList<qint64> &persons) {
        m_checkedPersons = persons;
        m_showFindings->show();
    });
    connect(m_showFindings, &QPushButton::clicked, this, [this] {
        m_showFindings->hide();
        if (auto *window = qobject_cast<DataCheckWindow *>(showDataCheck()))
            window->runCheckFor(m_checkedPersons);
    });
    m_timerJiamiTagSource = [this] { return m_exportJob->timerJiamiTag(); };

    buildActions();
    buildGroupBar();
    // F1 lists the shortcuts of whichever window of the program is in front.
    qApp->installEventFilter(new ShortcutList(this));
}

MainWindow::~MainWindow()
{
    // Docked forms and the export job use the store: they go before it does.
    delete m_backups;
    delete m_exportJob;
    for (const QPointer<QWidget> &form : std::as_const(m_docked))
        delete form.data();
    // Closing the connection to a removed file would take the session's saves with it.
    if (m_ctx.store == m_store.get())
        if (const QString kept = keepReplacedStore(m_ctx); !kept.isEmpty())
            QTextStream(stderr) << kept << Qt::endl;
    if (m_ctx.activityLog == m_activityLog)
        m_ctx.activityLog = nullptr;
    if (m_ctx.store == m_store.get())
        m_ctx.store = nullptr;
}

void MainWindow::setLoginStep(LoginStep step)
{
    m_loginStep = std::move(step);
}

void MainWindow::setLegacyLoginStep(LegacyLoginAsk step)
{
    m_legacyLoginStep = std::move(step);
}

MainWindow::StartResult MainWindow::FormCreate()
{
    setWindowTitle(QStringLiteral("信息采集"));
    // Failing to make the log folder is not reported: the log then stays silent.
    QDir().mkpath(m_ctx.AppDir + QStringLiteral("/Log"));

    // The conversion of an old Access database holds the installation to itself; any other
    // start shares it before the store is opened.
    const bool converting = accessFileFormat(storeFilePath(m_ctx.AppDir)).has_value();
    if (!converting && !takeInstallationLock())
        return StartResult::StoreFailed;
    m_store = OpenStore(m_ctx, m_legacyLoginStep);
    if (!m_store) {
        offerRestoreAtStart();
        return StartResult::StoreFailed;
    }
    if (converting && !takeInstallationLock()) {
        m_store.reset();
        return StartResult::StoreFailed;
    }
    m_ctx.store = m_store.get();
    m_backups = new BackupService(m_ctx, this);
    connect(m_backups, &BackupService::damageFound, this, &MainWindow::onStoreDamaged);
    connect(m_exportJob, &ExportJob::finished, m_backups, [this](bool ok) {
        if (ok)
            m_backups->backup(); // the state just handed over
    });
    // A store made by an older version gets the indexes the person lists and the export read by.
    if (QString error; !ensureIndexes(*m_store, &error))
        LogToPane(m_ctx.AppDir, QStringLiteral("索引创建失败: ") + error, nullptr);

    ExportSettings(*m_store).ensureDefaultFolder(m_ctx.AppDir);
    removeInterruptedWork();

    if (!m_loginStep(m_ctx))
        return StartResult::LoginCancelled;
    ProvinceCodeList(); // built once here, before any identity number is checked
    return StartResult::Ready;
}

bool MainWindow::takeInstallationLock()
{
    // Shared with every other running copy. A restore holds it exclusively while it replaces the
    // store: a copy that opened the store meanwhile would save into the file being replaced.
    QString lockError;
    m_lock = InstallationLock::acquire(m_ctx.AppDir, InstallationLock::Kind::Shared, &lockError);
    if (m_lock)
        return true;
    const QString line = QStringLiteral("程序未启动：") + lockError;
    LogToPane(m_ctx.AppDir, line, nullptr);
    QTextStream(stderr) << line << Qt::endl;
    m_ctx.prompt->message(lockError + QStringLiteral("，请稍后再启动程序。"));
    return false;
}

void MainWindow::offerRestoreAtStart()
{
    const QString failed = QStringLiteral("本地Access数据库连接失败!");
    const QString key = m_ctx.deployment.DatabasePassword;
    // A sound store that only cannot be written, an old Access database whose conversion failed,
    // or settings that do not load are no case for an older copy: it would lose the newer work.
    const QString store = storeFilePath(m_ctx.AppDir);
    const bool storeUnusable =
        !key.isEmpty() && !accessFileFormat(store) && !checkStoreFile(store, key).isEmpty();
    const std::optional<BackupInfo> backup =
        storeUnusable ? newestProvenBackup(m_ctx.AppDir, key) : std::nullopt;
    if (!backup) {
        m_ctx.prompt->message(failed);
        return;
    }
    const QString advice = QStringLiteral("恢复前请用备份中有“用户管理”权限的帐户登录；也可以在终端运行 %1")
                               .arg(restoreCommand(backup->path));
    if (!offerRestore(*m_ctx.prompt, failed, *backup, advice, {}))
        return;
    // The store that failed cannot tell who may restore: the accounts of the copy do.
    QString error;
    const std::unique_ptr<Store> copy = Store::open(backup->path, key, Store::Mode::ReadOnly, &error);
    if (!copy) {
        m_ctx.prompt->message(QStringLiteral("恢复失败：") + error);
        return;
    }
    AppContext onCopy;
    onCopy.AppDir = m_ctx.AppDir;
    onCopy.deployment = m_ctx.deployment;
    onCopy.prompt = m_ctx.prompt;
    onCopy.store = copy.get();
    if (!m_loginStep(onCopy))
        return;
    if (!isGranted(*copy, onCopy.Session.LoginCode, QStringLiteral("System_Backup"))) {
        m_ctx.prompt->message(
            QStringLiteral("帐户“%1”没有“用户管理”权限，不能恢复数据。").arg(onCopy.Session.LoginCode));
        return;
    }
    m_pendingRestore = backup->path;
}

void MainWindow::removeInterruptedWork()
{
    QStringList removed = removeInterruptedCopies(m_ctx.AppDir);
    // The export's plain work files hold personal data: they go now, not after the next login.
    // The export folder is read as the window will read it; another copy's export keeps its files.
    LoadSettings(m_ctx);
    if (const auto exportLock = exportrecovery::takeExportLock(*m_store)) {
        for (const QString &name : exportrecovery::removeLeftovers(m_ctx.ExportDir))
            removed.append(m_ctx.ExportDir + name);
    }
    if (!removed.isEmpty())
        LogToPane(m_ctx, QStringLiteral("已清除上次中断的备份、恢复或导出留下的文件：") + removed.join(QStringLiteral("、")));
}

QAction *MainWindow::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

QAction *MainWindow::addAction(const QString &name, const QString &caption, const QString &hint, bool enabled)
{
    auto *act = new QAction(caption, this);
    act->setObjectName(name);
    act->setToolTip(hint.isEmpty() ? caption : hint);
    act->setStatusTip(hint);
    act->setEnabled(enabled);
    m_actions.append(act);
    return act;
}

void MainWindow::buildActions()
{
    for (const CategoryDef &def : categoryCatalogue()) {
        QAction *act = addAction(def.menuAction, def.menuCaption, def.menuHint, false);
        const int code = def.code;
        if (!def.hasForm())
            continue; // listed only: no form, no permission, never enabled
        connect(act, &QAction::triggered, this, [this, code, act] {
            dockForm(QStringLiteral("category%1").arg(code),
                     [this, code](QWidget *parent) { return createCategoryForm(m_ctx, code, parent); }, act);
        });
    }

    connect(addAction(QStringLiteral("ExportInfo_ZL"), QStringLiteral("增量导出"), QStringLiteral("更新部分数据导出"),
                      false),
            &QAction::triggered, this, [this] { runExport(ExportKind::Changed); });
    connect(
        addAction(QStringLiteral("ExportInfo_QL"), QStringLiteral("全量导出"), QStringLiteral("导出全部数据"), false),
        &QAction::triggered, this, [this] { runExport(ExportKind::All); });

    connect(addAction(QStringLiteral("ExportInfo_Check"), QStringLiteral("数据检查"),
                      QStringLiteral("导出前检查数据"), false),
            &QAction::triggered, this, [this] { showDataCheck(); });
    QAction *statistics = addAction(QStringLiteral("ExportInfo_Stat"), QStringLiteral("统计"), QStringLiteral("人员统计"), false);
    connect(statistics, &QAction::triggered, this, [this, statistics] {
        dockForm(
            QStringLiteral("Statistics"),
            [this](QWidget *parent) { return new StatisticsWindow(m_ctx, [this] { return BuildCategoryScope(m_ctx); }, parent); },
            statistics);
    });

    QAction *workFlowPic = addAction(QStringLiteral("System_WorkFlowPic"), QStringLiteral("工作流程图"), {}, true);
    connect(workFlowPic, &QAction::triggered, this, [this, workFlowPic] {
        dockForm(QStringLiteral("WorkFlowPic"), [this](QWidget *parent) { return new WorkflowChart(m_ctx, parent); },
                 workFlowPic);
    });
    connect(addAction(QStringLiteral("System_Worker"), QStringLiteral("工作分工"), {}, true), &QAction::triggered, this,
            [this] { System_WorkerExecute(m_ctx); });
    connect(addAction(QStringLiteral("System_WorkFlow"), QStringLiteral("工作流程"), {}, true), &QAction::triggered,
            this, [this] { System_WorkFlowExecute(m_ctx); });
    QAction *downLoad = addAction(QStringLiteral("System_DownLoad"), QStringLiteral("十四个专业库资料下载"), {}, true);
    connect(downLoad, &QAction::triggered, this, [this, downLoad] {
        dockForm(QStringLiteral("download"),
                 [this](QWidget *parent) { return new ReferenceDownloads(m_ctx, parent); }, downLoad);
    });

    connect(addAction(QStringLiteral("System_jcxx"), QStringLiteral("数据字典"), QStringLiteral("数据字典"), false),
            &QAction::triggered, this, [this] {
                DictionaryEditor dialog(m_ctx, this);
                dialog.exec();
            });
    connect(addAction(QStringLiteral("System_Set"), QStringLiteral("参数设置"), QStringLiteral("参数设置"), false),
            &QAction::triggered, this, [this] {
                SettingsDialog dialog(m_ctx, this);
                dialog.exec();
            });
    connect(addAction(QStringLiteral("System_User"), QStringLiteral("用户管理"), QStringLiteral("用户管理"), false),
            &QAction::triggered, this, [this] {
                AccountEditor dialog(m_ctx, this);
                dialog.exec();
            });
    connect(addAction(QStringLiteral("System_Backup"), QStringLiteral("数据备份与恢复"), QStringLiteral("数据备份与恢复"),
                      false),
            &QAction::triggered, this, [this] { systemBackupExecute(); });
    connect(addAction(QStringLiteral("System_Passwd"), QStringLiteral("更改密码"), QStringLiteral("更改密码"), false),
            &QAction::triggered, this, [this] {
                ChangePasswordDialog dialog(m_ctx, this);
                dialog.exec();
            });
    connect(addAction(QStringLiteral("System_Close"), QStringLiteral("退出系统"), QStringLiteral("退出系统"), true),
            &QAction::triggered, this, &QWidget::close);
}

void MainWindow::buildGroupBar()
{
    const auto group = [this](const char *name, const QString &caption, const QStringList &actions) {
        QWidget *g = m_groupBar->addGroup(QString::fromLatin1(name), caption);
        for (const QString &a : actions)
            m_groupBar->addAction(g, action(a));
        return g;
    };

    QWidget *manage = m_groupBar->addGroup(QStringLiteral("RzGroupManage"), QStringLiteral("信息管理"));
    for (int i = 0; i < categoryCatalogue().size(); ++i)
        m_groupBar->addAction(manage, m_actions.at(i));

    group("RzGroupExport", QStringLiteral("信息导出"),
          {QStringLiteral("ExportInfo_ZL"), QStringLiteral("ExportInfo_QL"), QStringLiteral("ExportInfo_Check"),
           QStringLiteral("ExportInfo_Stat")});
    group("RzGroupInfoDownLoad", QStringLiteral("信息下载区"),
          {QStringLiteral("System_WorkFlowPic"), QStringLiteral("System_Worker"), QStringLiteral("System_WorkFlow"),
           QStringLiteral("System_DownLoad")});
    group("RzGroupQuery", QStringLiteral("系统设置"),
          {QStringLiteral("System_jcxx"), QStringLiteral("System_Set"), QStringLiteral("System_User"),
           QStringLiteral("System_Backup"), QStringLiteral("System_Passwd"), QStringLiteral("System_Close")});

    QWidget *info = group("RzGroupInfo", QStringLiteral("当前用户信息"), {});
    m_userInfo = {m_groupBar->addLabel(info, QStringLiteral("用户名:")),
                  m_groupBar->addLabel(info, QStringLiteral("姓名:")),
                  m_groupBar->addLabel(info, QStringLiteral("角色:"))};
    for (int i = 0; i < m_userInfo.size(); ++i)
        m_userInfo[i]->setObjectName(QStringLiteral("RzGroupInfoItem%1").arg(i + 1));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window whose database never opened has no settings or account to show.
    if (!m_shownOnce && m_store) {
        m_shownOnce = true;
        FormShow();
    }
}

void MainWindow::FormShow()
{
    LoadSettings(m_ctx);
    // An export the last run of the program could not end is finished or undone now.
    exportrecovery::finishInterruptedExport(m_ctx);
    ApplyPermissions(*m_ctx.store, m_ctx.Session.LoginCode, this);
    m_panelGround->bringToFront(m_memoTishi);
    // The keyboard starts on the first function this account may use.
    for (GroupBarItem *item : m_groupBar->findChildren<GroupBarItem *>()) {
        if (item->isEnabled()) {
            item->setFocus();
            break;
        }
    }
    // Every date in the program is written "yyyy-MM-dd"; the locale gives the calendars Chinese names.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    m_userInfo[0]->setText(QStringLiteral("用户名:") + m_ctx.Session.LoginCode);
    m_userInfo[1]->setText(QStringLiteral("姓名:") + m_ctx.Session.UserName);
    m_userInfo[2]->setText(QStringLiteral("角色:") + m_ctx.Session.ClassType);
    // A long login code or name is cut at the bar's edge; the tooltip shows it whole.
    for (QLabel *label : std::as_const(m_userInfo))
        label->setToolTip(label->text());
    // The check and the day's first backup start once the window is up and run beside it.
    QTimer::singleShot(0, m_backups, &BackupService::startupCheck);
}

void MainWindow::systemBackupExecute(const QString &selected)
{
    auto mayRestore = [this] {
        if (m_exportJob->isBusy()) {
            m_ctx.prompt->message(QStringLiteral("正在导出数据，请导出完毕后再恢复！"));
            return false;
        }
        // Asked now, not after the session has ended: is another copy of the program running?
        m_lock.reset();
        QString error;
        const bool alone = InstallationLock::acquire(m_ctx.AppDir, InstallationLock::Kind::Exclusive, &error) != nullptr;
        m_lock = InstallationLock::acquire(m_ctx.AppDir, InstallationLock::Kind::Shared);
        if (!alone) {
            m_ctx.prompt->message(error + QStringLiteral("，请先退出其他正在运行的程序。"));
            return false;
        }
        return true;
    };
    auto restore = [this](const QString &file) {
        m_pendingRestore = file;
        // The dialog closes first; then the session ends and main restores before the next login.
        QTimer::singleShot(0, this, &QWidget::close);
    };
    BackupRestoreDialog dialog(m_ctx, mayRestore, restore, this);
    if (!selected.isEmpty())
        dialog.selectBackup(selected);
    dialog.exec();
}

void MainWindow::onStoreDamaged(const QString &reason, const QString &newestSound, const QDateTime &soundTime)
{
    // One short box: the findings are in the day's log and folded away in the box.
    const QString found = QStringLiteral("本地数据库检查发现数据已损坏，请停止录入。");
    if (newestSound.isEmpty()) {
        m_ctx.prompt->message(found + QStringLiteral("\n没有可用的备份，请联系管理员。"));
        return;
    }
    const BackupInfo backup{newestSound, soundTime, 0};
    if (!action(QStringLiteral("System_Backup"))->isEnabled()) {
        m_ctx.prompt->message(found + QStringLiteral("\n最新的可用备份：%1。请用有“用户管理”权限的帐户登录，用“数据备份与恢复”恢复。")
                                          .arg(soundTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        return;
    }
    if (offerRestore(*m_ctx.prompt, found, backup, {}, reason))
        systemBackupExecute(newestSound);
}

QWidget *MainWindow::dockForm(const QString &key, const std::function<QWidget *(QWidget *parent)> &create,
                              QAction *openedBy)
{
    QPointer<QWidget> &form = m_docked[key];
    if (!form) {
        form = create(m_panelGround);
        if (!form) {
            m_docked.remove(key);
            return nullptr;
        }
        // Docked forms are borderless children of the work area, whatever they were made as.
        form->setWindowFlags(Qt::Widget);
    }
    if (openedBy)
        m_openedBy.insert(form, openedBy);
    m_memoTishi->hide();
    m_panelGround->bringToFront(form);
    return form;
}

QWidget *MainWindow::showDataCheck()
{
    return dockForm(QStringLiteral("DataCheck"), [this](QWidget *parent) {
        auto *window = new DataCheckWindow(m_ctx, [this] { return BuildCategoryScope(m_ctx); }, parent);
        connect(window, &DataCheckWindow::openFinding, this, &MainWindow::openFinding);
        return window;
    });
}

void MainWindow::openFinding(const Finding &finding)
{
    QAction *granted = action(findCategory(finding.rclx) ? findCategory(finding.rclx)->menuAction : QString());
    if (!granted || !granted->isEnabled()) {
        m_ctx.prompt->message(QStringLiteral("当前用户没有该类别的录入权限。"));
        return;
    }
    const int rclx = finding.rclx;
    auto *form = qobject_cast<CategoryForm *>(dockForm(
        QStringLiteral("category%1").arg(rclx), [this, rclx](QWidget *parent) { return createCategoryForm(m_ctx, rclx, parent); }));
    if (form)
        form->showPersonAt(finding.ryid, finding.page, finding.control, finding.column, finding.serialId);
}

void MainWindow::showMessagePane()
{
    m_panelGround->bringToFront(m_memoTishi);
}

void MainWindow::runExport(ExportKind kind)
{
    showMessagePane();
    m_exportJob->run(kind);
}

void MainWindow::onExportProgress(int filesDone, int filesTotal, qint64 rowsDone)
{
    m_exportProgress->setRange(0, qMax(filesTotal, 1));
    m_exportProgress->setValue(qBound(0, filesDone, qMax(filesTotal, 1)));
    m_exportProgress->setFormat(QStringLiteral("%1/%2 个文件，%3 行").arg(filesDone).arg(filesTotal).arg(rowsDone));
    m_exportProgress->show();
}

void MainWindow::onExportCompressing(qint64 archiveBytes, qint64 filesBytes)
{
    // In KB, so a package of gigabytes still fits the bar's int.
    const int total = int(qMax<qint64>(filesBytes / 1024, 1));
    m_exportProgress->setRange(0, total);
    m_exportProgress->setValue(int(qBound(qint64(0), archiveBytes / 1024, qint64(total))));
    m_exportProgress->setFormat(
        QStringLiteral("正在压缩：%1 / %2").arg(dataSizeText(archiveBytes), dataSizeText(filesBytes)));
    m_exportProgress->show();
}

void MainWindow::onExportStage(ExportJob::Stage stage)
{
    // Encryption and the proof run without a measure: a busy bar, the step named beside it.
    QString step;
    if (stage == ExportJob::Stage::Encrypting)
        step = QStringLiteral("正在加密数据包…");
    else if (stage == ExportJob::Stage::Proving)
        step = QStringLiteral("正在校验数据包…");
    else
        return;
    m_exportProgress->setRange(0, 0);
    m_exportProgress->setFormat(step);
    statusBar()->showMessage(step);
    m_exportProgress->show();
}

ExportJob::TimerJiamiState MainWindow::timerJiamiTag() const
{
    return m_timerJiamiTagSource();
}

void MainWindow::setTimerJiamiTagSource(std::function<ExportJob::TimerJiamiState()> source)
{
    m_timerJiamiTagSource = std::move(source);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery: never while the package is being encrypted, nor while the export's
    // files or marks are being written.
    if (timerJiamiTag() == ExportJob::TimerJiamiState::Encrypting || m_exportJob->isWorking()) {
        event->ignore();
        return;
    }
    event->accept();
}
