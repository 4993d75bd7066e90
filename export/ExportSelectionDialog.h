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

// A person of the candidate list: its RYID and category.
struct CandidateKey {
    qint64 ryid = 0;
    int rclx = 0;
};

// "导出数据选择": the candidates of an export per category, all ticked as the export marked
// them; the 状态 column is t_jbqk.ZT, stored for the unticked ones when the operator confirms.
// Only its two buttons close it.
class ExportSelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int CategoryCount = 11;

    explicit ExportSelectionDialog(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the eleven grids with IDCARD, XM, XB, JG (and RYID, the row a mark is written to)
    // of "select ... from t_jbqk " + filter + " and RCLX=n" and hides the categories without a
    // row. false with the store's error text when a grid cannot be loaded.
    bool LoadCandidates(const QString &filter, QString *error = nullptr);
    // The candidates the operator has unticked so far, by category and row.
    QList<CandidateKey> untickedCandidates() const;

    // Stores ZT=0 for the unticked candidates and closes as confirmed; shows the store's
    // error and stays open when the marks cannot be stored.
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
