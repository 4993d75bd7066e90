#pragma once

#include "review/DataCheck.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

struct AppContext;
class FindingListModel;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;
class QTimer;

// "数据检查": the findings of the account's persons (all, or the changed ones), one row each.
// Enter or a double click on a row asks for the person's form at the finding's field; the
// check runs off the window's thread with a progress bar and a cancel.
class DataCheckWindow : public QWidget {
    Q_OBJECT
public:
    using CategoryScopeFn = std::function<QString()>;

    DataCheckWindow(AppContext &ctx, CategoryScopeFn categoryScope, QWidget *parent = nullptr);
    ~DataCheckWindow() override;

    // Checks the persons of the chosen scope; ignored while a check runs.
    void runCheck();
    // Checks exactly these persons (those an export carried).
    void runCheckFor(const QList<qint64> &persons);
    bool isRunning() const { return m_thread != nullptr; }
    FindingListModel *findings() const { return m_model; }
    // The CSV of the list into a file the operator chooses.
    void saveCsv();
    // "打印所选": the registration sheets of the selected rows' persons as one PDF file.
    void printSelected();

signals:
    void openFinding(const Finding &finding);
    // A check has ended (also when cancelled or failed).
    void checkFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start(DataCheckRequest request);
    void finished(const DataCheckResult &result);
    void setRunning(bool running);
    void openRow(int row);

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    FindingListModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_scope = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_summary = nullptr;
    QTimer *m_poll = nullptr;
    QThread *m_thread = nullptr;
    std::shared_ptr<DataCheckControl> m_control;
};
