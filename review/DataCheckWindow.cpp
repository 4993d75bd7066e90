#include "review/DataCheckWindow.h"

#include "entry/print/SaveSheets.h"
#include "review/FindingListModel.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

DataCheckWindow::DataCheckWindow(AppContext &ctx, CategoryScopeFn categoryScope, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_categoryScope(std::move(categoryScope))
{
    setObjectName(QStringLiteral("FormDataCheck"));
    setWindowTitle(QStringLiteral("数据检查"));

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("数据检查"), this);
    title->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    bar->addWidget(title);
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("ComboBox_Scope"));
    // The order matters: runCheck() takes index 1 for the changed persons and any other for all.
    m_scope->addItems({QStringLiteral("全部人员"), QStringLiteral("有更新的人员（增量导出的人员）")});
    bar->addWidget(m_scope);
    m_run = new QPushButton(QStringLiteral("检查(&C)"), this);
    m_run->setObjectName(QStringLiteral("BtnCheck"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_save = new QPushButton(QStringLiteral("另存为CSV(&S)"), this);
    m_save->setObjectName(QStringLiteral("BtnSaveCsv"));
    bar->addWidget(m_run);
    bar->addWidget(m_cancel);
    bar->addWidget(m_save);
    m_print = new QPushButton(QStringLiteral("打印所选"), this);
    m_print->setObjectName(QStringLiteral("BtnPrintSel"));
    m_print->setToolTip(QStringLiteral("所选行的人员的登记表存为一个 PDF 文件（Ctrl+P）"));
    bar->addWidget(m_print);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressCheck"));
    bar->addWidget(m_progress, 1);
    layout->addLayout(bar);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LabelSummary"));
    layout->addWidget(m_summary);

    m_model = new FindingListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridFindings"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be chosen for printing; Enter opens the current one.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // The mode is set by column number, so the model must already be in place: without it the
    // header has no column 6.
    m_grid->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    // The grid gets its key presses before this window does, so Enter has to be caught on the way
    // there, in eventFilter().
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (!m_control)
            return;
        // total is 0 until the check has counted its tables. A range from 0 to 0 would show a busy
        // bar, so the upper end is at least 1.
        m_progress->setRange(0, qMax(1, m_control->total.load()));
        m_progress->setValue(m_control->done);
    });
    connect(m_run, &QPushButton::clicked, this, &DataCheckWindow::runCheck);
    // Only asks for the stop. The window stays in its running state until the thread has noticed
    // the flag and finished() is called.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_control)
            m_control->cancel = true;
    });
    connect(m_save, &QPushButton::clicked, this, &DataCheckWindow::saveCsv);
    connect(m_print, &QPushButton::clicked, this, &DataCheckWindow::printSelected);
    auto *printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Limits Ctrl+P to times when the focus is in this widget or its children; the default would
    // claim the key for the whole top-level window.
    printKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(printKey, &QShortcut::activated, this, &DataCheckWindow::printSelected);
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    setRunning(false);
}

// The thread is a child of this window, and Qt aborts the program when a running QThread is
// destroyed. So the check is told to stop and waited for. m_control is set whenever m_thread is,
// as the thread pointer is cleared first at the end of a check.
DataCheckWindow::~DataCheckWindow()
{
    if (m_thread) {
        m_control->cancel = true;
        m_thread->wait();
    }
}

void DataCheckWindow::runCheck()
{
    DataCheckRequest request;
    request.persons =
        m_scope->currentIndex() == 1 ? DataCheckRequest::Persons::Changed : DataCheckRequest::Persons::All;
    start(std::move(request));
}

// Checks exactly the given persons, whatever the scope box shows.
void DataCheckWindow::runCheckFor(const QList<qint64> &persons)
{
    DataCheckRequest request;
    request.persons = DataCheckRequest::Persons::Listed;
    request.listed = persons;
    start(std::move(request));
}

void DataCheckWindow::start(DataCheckRequest request)
{
    if (m_thread || !m_ctx.store)
        return;
    request.dbPath = m_ctx.store->path();
    request.key = m_ctx.deployment.DatabasePassword;
    request.categoryScope = m_categoryScope();
    request.today = QDate::currentDate();
    request.threads = readerThreads();
    m_control = std::make_shared<DataCheckControl>();
    m_summary->setText(QStringLiteral("正在检查..."));
    setRunning(true);
    auto result = std::make_shared<DataCheckResult>();
    m_thread = QThread::create([request, result, control = m_control] { *result = runDataCheck(request, control.get()); });
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->deleteLater();
        m_thread = nullptr;
        finished(*result);
    });
    m_thread->start();
}

void DataCheckWindow::finished(const DataCheckResult &result)
{
    m_control.reset();
    setRunning(false);
    // Asked before ok, which is false for a cancelled check as well. After a stop or a failure the
    // model isn't touched, and the list of the previous check stays.
    if (result.cancelled) {
        m_summary->setText(QStringLiteral("检查已取消。"));
    } else if (!result.ok) {
        m_summary->setText(QStringLiteral("检查未能完成：") + result.error);
        m_ctx.prompt->message(QStringLiteral("数据检查未能完成：") + result.error);
    } else {
        m_model->setFindings(result.findings);
        m_grid->resizeColumnsToContents();
        QString summary = result.persons == 0
                              ? QStringLiteral("检查了 %1 人，没有发现问题。").arg(result.checkedPersons)
                              : QStringLiteral("检查了 %1 人。").arg(result.checkedPersons) + findingsSummary(result);
        // The counts in the summary cover all findings, the list only those kept: of 120000
        // findings with a limit of 100000, the list holds 100000 and this note says so.
        if (result.isTruncated())
            summary += QStringLiteral("（问题太多，列表只列出其中 %1 条）").arg(result.findings.size());
        m_summary->setText(summary);
        if (m_model->rowCount() > 0) {
            m_grid->setFocus();
            m_grid->selectRow(0);
        }
    }
    emit checkFinished();
}

void DataCheckWindow::setRunning(bool running)
{
    m_run->setEnabled(!running);
    m_scope->setEnabled(!running);
    m_save->setEnabled(!running);
    m_print->setEnabled(!running);
    m_cancel->setVisible(running);
    m_progress->setVisible(running);
    if (running) {
        // A busy bar until the timer's first tick sets a real range.
        m_progress->setRange(0, 0);
        m_poll->start();
    } else {
        m_poll->stop();
    }
}

void DataCheckWindow::openRow(int row)
{
    // The row is -1 when Enter is pressed with no current row.
    if (row >= 0 && row < m_model->rowCount())
        emit openFinding(m_model->finding(row));
}

void DataCheckWindow::saveCsv()
{
    const QString path = m_ctx.prompt->saveFile(QStringLiteral("保存检查结果"), QStringLiteral("CSV 文件 (*.csv)"),
                                                QStringLiteral("数据检查.csv"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFileAtomically(path, m_model->toCsv(), true, &error))
        m_ctx.prompt->message(QStringLiteral("无法保存文件%1：%2").arg(path, error));
}

void DataCheckWindow::printSelected()
{
    QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // The selection comes in no promised order; sorting puts the persons in the order of the list.
    std::sort(rows.begin(), rows.end());
    QList<qint64> persons;
    QSet<qint64> seen;
    for (const QModelIndex &row : std::as_const(rows)) {
        const qint64 ryid = m_model->finding(row.row()).ryid;
        // A person has a row for each finding but gets one sheet: rows of persons 7, 7, 9 give 7,
        // 9.
        if (!seen.contains(ryid)) {
            seen.insert(ryid);
            persons << ryid;
        }
    }
    if (persons.isEmpty()) {
        m_ctx.prompt->message(QStringLiteral("请先选择要打印的人员。"));
        return;
    }
    const QString name = persons.size() == 1 ? m_model->finding(rows.first().row()).name : QString();
    saveSheetsAsPdf(m_ctx, persons, proposedSheetFileName(name, int(persons.size())), this);
}

bool DataCheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openRow(m_grid->currentIndex().row());
            // Returning true keeps the key from the grid; other keys go on to it as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
