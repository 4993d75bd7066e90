/*
 * Lists the backups and leads through restoring one. The constructor fills the table with time and
 * size, then a thread opens each copy, counts its persons and sends the text back to the window.
 * btnRestoreClick checks the chosen copy and secures the current data before it calls m_restore,
 * which is handed in by the caller and does the replacing. The database password from the
 * deployment settings serves both the counting and the restore steps.
 */
#include "admin/BackupRestoreDialog.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/BackgroundCall.h"
#include "shell/DataSize.h"
#include "shell/FormWidgets.h"
#include "shell/Prompt.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column { ColumnTime, ColumnSize, ColumnPersons, ColumnCount };

QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString personsText(const QMap<QString, qint64> &counts)
{
    qint64 total = 0;
    QStringList parts;
    QList<QString> codes = counts.keys();
    // Sorted as numbers, since the map orders its keys as text and would put 10 before 2.
    std::sort(codes.begin(), codes.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (const QString &code : codes) {
        total += counts.value(code);
        parts.append(QStringLiteral("第%1类 %2 人").arg(code).arg(counts.value(code)));
    }
    // Without any category the brackets are dropped. Otherwise 3 persons in category 1 and 5 in
    // category 2 give 共 8 人（第1类 3 人，第2类 5 人）.
    if (parts.isEmpty())
        return QStringLiteral("共 0 人");
    return QStringLiteral("共 %1 人（").arg(total) + parts.join(QStringLiteral("，")) + QStringLiteral("）");
}

} // namespace

// mayRestore may be left empty, but restore is called without a check and has to be given.
BackupRestoreDialog::BackupRestoreDialog(AppContext &ctx, MayRestore mayRestore, Restore restore, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_mayRestore(std::move(mayRestore))
    , m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("FormSystem_Backup"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    paintWhite(this);
    resize(720, 420);

    m_list = new QTableWidget(0, ColumnCount, this);
    m_list->setObjectName(QStringLiteral("BackupList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("人员")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTabKeyNavigation(false);
    m_list->setAlternatingRowColors(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));

    const DialogButtons buttons = dialogButtons(QStringLiteral("恢复"), QStringLiteral("关闭"), this);
    m_btnRestore = buttons.btnOK;
    m_btnRestore->setObjectName(QStringLiteral("BtnRestore"));
    m_btnClose = buttons.btnCancel;
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    // Enter on a focused button presses it; nothing else in this window takes Enter.
    m_btnRestore->setAutoDefault(true);
    // dialogButtons() switches this off for both buttons, so it has to be switched on again after
    // the call.
    m_btnClose->setAutoDefault(true);
    connect(m_btnRestore, &QPushButton::clicked, this, &BackupRestoreDialog::btnRestoreClick);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons.row);
    setTabOrder(m_list, m_btnRestore);
    setTabOrder(m_btnRestore, m_btnClose);

    // The list has to be filled before counting starts, because the thread takes a copy of
    // m_backups and its results go into cells that already exist.
    fillList();
    startCounting();
    m_list->setFocus();
}

BackupRestoreDialog::~BackupRestoreDialog()
{
    // The thread looks at this flag between two files, so join() waits at most for the copy being
    // read. Waiting is necessary: the thread uses this object, and destroying a joinable
    // std::thread ends the program.
    m_stopCounting = true;
    if (m_counter.joinable())
        m_counter.join();
}

void BackupRestoreDialog::fillList()
{
    m_backups = listBackups(m_ctx.AppDir);
    m_list->setRowCount(int(m_backups.size()));
    for (int row = 0; row < m_backups.size(); ++row) {
        const BackupInfo &backup = m_backups.at(row);
        auto *time = new QTableWidgetItem(timeText(backup.time));
        time->setToolTip(backup.path);
        m_list->setItem(row, ColumnTime, time);
        m_list->setItem(row, ColumnSize, new QTableWidgetItem(dataSizeText(backup.size)));
        // A placeholder that startCounting() replaces once the copy has been read.
        m_list->setItem(row, ColumnPersons, new QTableWidgetItem(QStringLiteral("正在读取…")));
    }
    m_list->resizeColumnsToContents();
    m_btnRestore->setEnabled(!m_backups.isEmpty());
    m_status->setText(
        m_backups.isEmpty()
            ? QStringLiteral("还没有备份。")
            : QStringLiteral("共%1个备份，保存在%2").arg(m_backups.size()).arg(backupFolder(m_ctx.AppDir)));
    if (!m_backups.isEmpty())
        m_list->setCurrentCell(0, ColumnTime);
}

void BackupRestoreDialog::startCounting()
{
    // Opening every copy takes a while at office scale: the rows fill in as they are read.
    const QString key = m_ctx.deployment.DatabasePassword;
    // Key and list are captured by value, so the thread does not share the window's own copies.
    m_counter = std::thread([this, key, backups = m_backups] {
        for (int row = 0; row < backups.size() && !m_stopCounting; ++row) {
            QMap<QString, qint64> counts;
            QString error;
            const QString text = countPersonsPerCategory(backups.at(row).path, key, &counts, &error)
                                     ? personsText(counts)
                                     : QStringLiteral("无法读取：") + error;
            // Widgets may only be touched in the GUI thread, so the text is queued there. The row
            // number is enough to find the cell because the list keeps its order after fillList().
            QMetaObject::invokeMethod(
                this,
                [this, row, text] {
                    if (QTableWidgetItem *item = m_list->item(row, ColumnPersons))
                        item->setText(text);
                },
                Qt::QueuedConnection);
        }
    });
}

// Compares absolute paths, so a relative path is resolved against the working directory first. If
// nothing matches, the selection stays as it was.
void BackupRestoreDialog::selectBackup(const QString &path)
{
    for (int row = 0; row < m_backups.size(); ++row) {
        if (m_backups.at(row).path == QFileInfo(path).absoluteFilePath())
            m_list->setCurrentCell(row, ColumnTime);
    }
}

// The text doubles as the switch: a non-empty status locks the list and the buttons, an empty one
// clears the label and unlocks them. Restoring stays locked when there are no backups.
void BackupRestoreDialog::setBusy(const QString &status)
{
    m_status->setText(status);
    m_list->setEnabled(status.isEmpty());
    m_btnRestore->setEnabled(status.isEmpty() && !m_backups.isEmpty());
    m_btnClose->setEnabled(status.isEmpty());
}

// Nothing is replaced until the chosen copy has passed its check and the current data is kept in
// some form. Each earlier return leaves the current data as it was.
void BackupRestoreDialog::btnRestoreClick()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_backups.size())
        return;
    const BackupInfo chosen = m_backups.at(row);
    const QString name = QFileInfo(chosen.path).fileName();
    if (!m_ctx.prompt->confirm(
            QStringLiteral("用备份[%1]（%2）替换当前数据。\n恢复前先备份当前数据，恢复后请重新登录。\n是否确定？")
                .arg(name, timeText(chosen.time))))
        return;
    // Asked after the confirmation and before any work begins; an empty callback sets no further
    // condition.
    if (m_mayRestore && !m_mayRestore())
        return;

    const QString key = m_ctx.deployment.DatabasePassword;
    setBusy(QStringLiteral("正在检查备份[%1]…").arg(name));
    // An empty finding means the copy is usable; otherwise the text is the reason shown to the
    // user. The lambda can refer to local variables because the call returns only with its result.
    const QString finding = callInBackground([&] { return checkStoreFile(chosen.path, key); });
    if (!finding.isEmpty()) {
        setBusy({});
        m_ctx.prompt->message(QStringLiteral("备份[%1]无法使用：%2\n当前数据未改动。").arg(name, finding));
        return;
    }
    setBusy(QStringLiteral("正在备份当前数据…"));
    const QString appDir = m_ctx.AppDir;
    const BackupResult current = callInBackground([&] { return writeBackup(appDir, key, {}, chosen.path); });
    setBusy({});
    if (current.ok) {
        LogToPane(m_ctx, QStringLiteral("数据已备份：") + current.path);
    } else {
        // A damaged store cannot be copied page by page; it is kept as it is, so a restore stays possible.
        LogToPane(m_ctx, QStringLiteral("数据备份失败：") + current.error);
        QString kept;
        QString error;
        // The last resort before giving up: if the store can be neither backed up nor kept as it
        // is, the restore is called off, as the current data would be lost.
        if (!keepStoreAsIs(appDir, &kept, &error)) {
            m_ctx.prompt->message(
                QStringLiteral("当前数据无法保留：%1；%2\n未恢复，当前数据未改动。").arg(current.error, error));
            return;
        }
        LogToPane(m_ctx, QStringLiteral("恢复前的数据已保留为：") + kept);
    }
    // Reached with the previous data stored either as a regular backup or as the kept file, whose
    // path has been logged above.
    m_restore(chosen.path);
    accept();
}
