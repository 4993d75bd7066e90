#pragma once

#include "review/Statistics.h"

#include <QWidget>

#include <functional>
#include <optional>

struct AppContext;
class QChart;
class QChartView;
class QComboBox;
class QStandardItemModel;
class QTableView;

// "统计": persons per category by sex, education, age band or export state, as a table and
// as a bar chart; saved as CSV or printed to a PDF file.
class StatisticsWindow : public QWidget {
    Q_OBJECT
public:
    using CategoryScopeFn = std::function<QString()>;

    StatisticsWindow(AppContext &ctx, CategoryScopeFn categoryScope, QWidget *parent = nullptr);

    // Reads the figures afresh for the chosen breakdown.
    void refresh();
    void setBreakdown(Breakdown by);
    const std::optional<FigureTable> &figures() const { return m_figures; }
    QStandardItemModel *tableModel() const { return m_model; }
    QChart *chart() const;
    void saveCsv();
    void printPdf();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Breakdown breakdown() const;
    void showFigures();

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    QComboBox *m_by = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QChartView *m_chartView = nullptr;
    std::optional<FigureTable> m_figures;
};
