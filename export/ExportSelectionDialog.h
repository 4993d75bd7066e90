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

// "导出数据选择": the candidates of an export per category; the 状态 column is t_jbqk.ZT,
// written back the moment the operator ticks or unticks it. Only its two buttons close it.
class ExportSelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int CategoryCount = 11;

    explicit ExportSelectionDialog(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the eleven grids from "select ZT,IDCARD,XM,XB,JG from t_jbqk " + filter + " and RCLX=n"
    // (plus RYID, the row a tick is written to) and hides the categories without a row. false with the store's error
    // text when a grid cannot be loaded.
    bool LoadCandidates(const QString &filter, QString *error = nullptr);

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
