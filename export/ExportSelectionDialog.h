#pragma once

#include <QDialog>
#include <QList>
#include <QString>

struct AppContext;
class QLabel;
class QPushButton;
class QTableView;
class QKeyEvent;
class QCloseEvent;

// "导出数据选择": the candidates of an export per category, all ticked to begin with. The 状态
// column is the selection mark; the export stores the marks as the operator left them once
// the dialog is closed (a long list opens without writing a row). Only its two buttons close it.
class ExportSelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int CategoryCount = 11;

    explicit ExportSelectionDialog(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the eleven grids with IDCARD, XM, XB, JG (and RYID, the row a mark is written to)
    // of "select ... from t_jbqk " + filter + " and RCLX=n" and hides the categories without a
    // row. false with the store's error text when a grid cannot be loaded.
    bool LoadCandidates(const QString &filter, QString *error = nullptr);
    // RYIDs of the candidates the operator has unticked, by category and row.
    QList<qint64> untickedPersons() const;
    // RYIDs of every candidate listed, ascending.
    QList<qint64> listedPersons() const;

    void RzBitBtn_OKClick();
    void RzBitBtn_CancelClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();

    AppContext &m_ctx;
    QList<QLabel *> m_labels;
    QList<QTableView *> m_grids;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_closingByButton = false;
};
