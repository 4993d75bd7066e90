#include "review/StatisticsWindow.h"

#include "entry/CategoryCatalogue.h"
#include "review/DataCheck.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The short name of a category for the chart's axis: its menu caption without the number.
QString shortCaption(int rclx)
{
    const CategoryDef *def = findCategory(rclx);
    if (!def)
        return QString::number(rclx);
    // A caption without a dot gives -1, so mid(0) keeps all of it. For code 12, "12.abcdefgh"
    // becomes "12.abcdef". The code in front keeps labels distinct when two captions share their
    // first six characters, which matters because the category axis does not take the same label
    // twice.
    const qsizetype dot = def->menuCaption.indexOf(QLatin1Char('.'));
    return QString::number(rclx) + QLatin1Char('.') + def->menuCaption.mid(dot + 1).left(6);
}

} // namespace

// Builds the widgets but reads no figures; the first show does that. The context is held by
// reference and must outlive the window.
StatisticsWindow::StatisticsWindow(AppContext &ctx, CategoryScopeFn categoryScope, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_categoryScope(std::move(categoryScope))
{
    setObjectName(QStringLiteral("FormStatistics"));
    setWindowTitle(QStringLiteral("统计"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("统计"), this);
    title->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    bar->addWidget(title);
    bar->addWidget(new QLabel(QStringLiteral("按"), this));
    m_by = new QComboBox(this);
    m_by->setObjectName(QStringLiteral("ComboBox_Breakdown"));
    // Each entry carries its enum value as data, and breakdown() and setBreakdown() go by that, so
    // the order of the entries can change freely.
    for (Breakdown by : {Breakdown::Sex, Breakdown::Education, Breakdown::AgeBand, Breakdown::Exported})
        m_by->addItem(breakdownCaption(by), int(by));
    bar->addWidget(m_by);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新(&R)"), this);
    refreshButton->setObjectName(QStringLiteral("BtnRefresh"));
    auto *save = new QPushButton(QStringLiteral("另存为CSV(&S)"), this);
    save->setObjectName(QStringLiteral("BtnSaveCsv"));
    auto *print = new QPushButton(QStringLiteral("打印为PDF(&P)"), this);
    print->setObjectName(QStringLiteral("BtnPrint"));
    bar->addWidget(refreshButton);
    bar->addWidget(save);
    bar->addWidget(print);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_model = new QStandardItemModel(this);
    m_table = new QTableView(split);
    m_table->setObjectName(QStringLiteral("GridFigures"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_chartView = new QChartView(new QChart, split);
    m_chartView->setObjectName(QStringLiteral("ChartFigures"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
    split->addWidget(m_table);
    split->addWidget(m_chartView);
    layout->addWidget(split, 1);

    // Connected only after the box is filled: adding the first entry moves the current index from
    // -1 to 0, which would already start a refresh during construction.
    connect(m_by, &QComboBox::currentIndexChanged, this, &StatisticsWindow::refresh);
    connect(refreshButton, &QPushButton::clicked, this, &StatisticsWindow::refresh);
    connect(save, &QPushButton::clicked, this, &StatisticsWindow::saveCsv);
    connect(print, &QPushButton::clicked, this, &StatisticsWindow::printPdf);
}

QChart *StatisticsWindow::chart() const
{
    // The chart is replaced on every redraw, so callers should ask again and not keep the pointer.
    return m_chartView->chart();
}

void StatisticsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again from the group bar: the figures of now.
    refresh();
}

Breakdown StatisticsWindow::breakdown() const
{
    return Breakdown(m_by->currentData().toInt());
}

void StatisticsWindow::setBreakdown(Breakdown by)
{
    // Refreshes through the box's signal, and so only when the choice really changes.
    m_by->setCurrentIndex(m_by->findData(int(by)));
}

void StatisticsWindow::refresh()
{
    if (!m_ctx.store)
        return;
    WaitCursor wait;
    m_figures = readFigures(*m_ctx.store, m_categoryScope(), breakdown(), QDate::currentDate(),
                            {m_ctx.deployment.DatabasePassword, readerThreads()});
    if (!m_figures)
        m_ctx.prompt->message(QStringLiteral("统计数据无法读取：") + m_ctx.store->lastError());
    showFigures();
}

void StatisticsWindow::showFigures()
{
    // Also removes the headings, which depend on the breakdown and are set again below.
    m_model->clear();
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("各类人才人数（按%1）").arg(breakdownCaption(breakdown())));
    if (m_figures) {
        const FigureTable &t = *m_figures;
        QStringList headers = t.values;
        headers << QStringLiteral("合计");
        m_model->setHorizontalHeaderLabels(headers);
        QStringList rows;
        auto *series = new QBarSeries;
        QList<QBarSet *> sets;
        for (const QString &v : t.values) {
            // One bar set per value. Each gets one number per category in row order, so its entry
            // r belongs to the axis label r.
            sets << new QBarSet(v);
            series->append(sets.last());
        }
        QStringList axisNames;
        int most = 0;
        for (int r = 0; r < t.categories.size(); ++r) {
            QList<QStandardItem *> items;
            for (int c = 0; c < t.values.size(); ++c) {
                items << new QStandardItem(QString::number(t.counts.at(r).at(c)));
                *sets[c] << t.counts.at(r).at(c);
                // The bars of a category stand side by side, so the axis needs the largest single
                // count and not the largest row total.
                most = qMax(most, t.counts.at(r).at(c));
            }
            items << new QStandardItem(QString::number(t.total(r)));
            m_model->appendRow(items);
            const CategoryDef *def = findCategory(t.categories.at(r));
            rows << (def ? def->menuCaption : QString::number(t.categories.at(r)));
            axisNames << shortCaption(t.categories.at(r));
        }
        // The totals row goes into the table only; as bars it would dwarf the categories.
        QList<QStandardItem *> totals;
        for (int c = 0; c < t.values.size(); ++c)
            totals << new QStandardItem(QString::number(t.columnTotal(c)));
        totals << new QStandardItem(QString::number(t.grandTotal()));
        m_model->appendRow(totals);
        rows << QStringLiteral("合计");
        m_model->setVerticalHeaderLabels(rows);
        // Every cell has an item by now, because each row was given one per value plus its total;
        // item() would return null for a gap.
        for (int c = 0; c < m_model->columnCount(); ++c)
            for (int r = 0; r < m_model->rowCount(); ++r)
                m_model->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

        // The series and each axis must belong to the chart before attachAxis() can link them. The
        // chart takes ownership of them.
        chart->addSeries(series);
        auto *axisX = new QBarCategoryAxis;
        axisX->append(axisNames);
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        auto *axisY = new QValueAxis;
        // With all counts at 0 the range is still 0 to 1 and not empty.
        axisY->setRange(0, qMax(1, most));
        axisY->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
    }
    // setChart() hands the previous chart back to the caller without deleting it, so it is fetched
    // first and deleted once the view has let go of it.
    QChart *old = m_chartView->chart();
    m_chartView->setChart(chart);
    delete old;
    m_table->resizeColumnsToContents();
}

void StatisticsWindow::saveCsv()
{
    if (!m_figures)
        return;
    const QString path = m_ctx.prompt->saveFile(QStringLiteral("保存统计表"), QStringLiteral("CSV 文件 (*.csv)"),
                                                QStringLiteral("统计.csv"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFileAtomically(path, figuresCsv(*m_figures, breakdown()), true, &error))
        m_ctx.prompt->message(QStringLiteral("无法保存文件%1：%2").arg(path, error));
}

void StatisticsWindow::printPdf()
{
    if (!m_figures)
        return;
    const QString path = m_ctx.prompt->saveFile(QStringLiteral("打印统计表"), QStringLiteral("PDF 文件 (*.pdf)"),
                                                QStringLiteral("统计.pdf"));
    if (path.isEmpty())
        return;
    // The PDF is built in memory first, so the file is written in one go from finished data.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter and then the writer are destroyed at its end, which
        // completes the PDF before pdf.data() is read below.
        QPdfWriter writer(&pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Sets the unit for all drawing here: 150 pixels to the inch, so the gap of 40 between the
        // pictures is about 7 mm.
        writer.setResolution(150);
        writer.setTitle(QStringLiteral("统计"));
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        // The table and the chart as the window shows them, each scaled to the page's width.
        const QPixmap table = m_table->grab();
        const QPixmap chartImage = m_chartView->grab();
        int y = 0;
        for (const QPixmap &part : {table, chartImage}) {
            // Skips an empty picture, whose zero width would be the divisor in the height below.
            if (part.isNull() || part.width() == 0)
                continue;
            // Keeps the proportions: a picture of 800 by 400 on a page 1200 wide becomes 600 high,
            // and the next one starts at 640. Multiplying before dividing keeps the integer result
            // exact to the pixel.
            const int height = part.height() * page.width() / part.width();
            painter.drawPixmap(QRect(0, y, page.width(), height), part);
            y += height + 40;
        }
    }
    QString error;
    if (!writeFileAtomically(path, pdf.data(), true, &error))
        m_ctx.prompt->message(QStringLiteral("无法保存文件%1：%2").arg(path, error));
}
