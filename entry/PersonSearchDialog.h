#pragma once

#include "store/Store.h"

#include <QDialog>
#include <QString>

#include <optional>

struct AppContext;
class QLineEdit;
class QPushButton;
class QTableView;
class SelRyxxModel;

// "查找信息": picks one stored person of a category by number, name or former name.
class PersonSearchDialog : public QDialog {
    Q_OBJECT
public:
    PersonSearchDialog(AppContext &ctx, int rclx, QWidget *parent = nullptr);
    ~PersonSearchDialog() override;

    // Runs the dialog modally; the RYID of the chosen person, or nothing when closed without a choice.
    static std::optional<qint64> choose(AppContext &ctx, int rclx, QWidget *parent = nullptr);

    std::optional<qint64> choice() const { return m_choice; }
    int rowCount() const;
    int currentRow() const;
    // RYID of the selected rows in grid order; the current row when none is selected.
    QList<qint64> selectedPersonIds() const;

public slots:
    void btnQueryClick();
    void BtnSelClick();
    void btnAllClick();
    void BtnCloseClick();
    // 打印所选: the chosen persons' registration sheets as one PDF file.
    void btnPrintSelClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool FormKeyDown(QKeyEvent *event);
    QList<int> selectedRows() const;
    void list(const QString &condition, const QVariantList &params);
    void moveCurrent(int delta);

    AppContext &m_ctx;
    int m_rclx;
    std::optional<qint64> m_choice;
    QLineEdit *m_search = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_sel = nullptr;
    QPushButton *m_all = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_print = nullptr;
    QTableView *m_grid = nullptr;
    SelRyxxModel *m_model = nullptr;
};
