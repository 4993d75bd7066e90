#pragma once

#include <QDialog>
#include <QList>
#include <QString>

struct AppContext;
class QLabel;
class QTableView;

// "导出数据选择": the candidates of an export per category; the 状态 column is t_jbqk.ZT,
// written back as the operator ticks. Only its two buttons close it.
class TFormOutputSel : public QDialog {
    Q_OBJECT
public:
    explicit TFormOutputSel(AppContext &ctx, QWidget *parent = nullptr);

    // Fills the eleven grids from "select ZT,IDCARD,XM,XB,JG from t_jbqk " + filter + " and RCLX=n".
    // false with the store's error text when a grid cannot be loaded.
    bool LoadCandidates(const QString &filter, QString *error = nullptr);

    void RzBitBtn_OKClick();
    void RzBitBtn_CancelClick();

private:
    AppContext &m_ctx;
    QString m_filter;
    QList<QLabel *> m_labels;
    QList<QTableView *> m_grids;
};
