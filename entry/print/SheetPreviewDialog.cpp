/*
 * Shows the registration sheets of the given persons page by page and lets the user print them or
 * save them as a PDF. The preview widget asks for its pages through paintRequested; paintPreview
 * paints them and keeps the result in m_result, from which showPageNumber later writes either the
 * page position or the error. Printing and saving do not reuse the previewed pages: each runs the
 * sheets again from the store for the same list of persons. ctx.store must therefore be set for as
 * long as the dialog is in use.
 */
#include "entry/print/SheetPreviewDialog.h"

#include "entry/print/SaveSheets.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

SheetPreviewDialog::SheetPreviewDialog(AppContext &ctx, const QList<qint64> &personIds, const QString &personName,
                                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_ctx(ctx)
    , m_personIds(personIds)
    , m_personName(personName)
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(u"FormSheetPreview"_s);
    setWindowTitle(u"打印登记表"_s);
    m_printer.setPageSize(QPageSize(QPageSize::A4));

    auto *bar = new QToolBar(this);
    bar->setObjectName(u"ToolBarPreview"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [this, bar](const QString &name, const QString &caption, const QKeySequence &keys) {
        auto *action = bar->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(keys.isEmpty() ? caption
                                          : caption + u" ("_s + keys.toString(QKeySequence::NativeText) + u")"_s);
        // The shortcut context covers the widgets an action was added to and their children. With
        // the toolbar alone, the keys would work just while the focus is inside the bar; adding
        // the action to the dialog makes them work from the preview too.
        addAction(action);
        return action;
    };
    QAction *print = add(u"ActionPrint"_s, u"打印"_s, QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *save = add(u"ActionSavePdf"_s, u"另存为 PDF"_s, QKeySequence(Qt::CTRL | Qt::Key_S));
    bar->addSeparator();
    QAction *previous = add(u"ActionPreviousPage"_s, u"上一页"_s, QKeySequence(Qt::Key_PageUp));
    QAction *next = add(u"ActionNextPage"_s, u"下一页"_s, QKeySequence(Qt::Key_PageDown));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(u"LabelPage"_s);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    QAction *zoomIn = add(u"ActionZoomIn"_s, u"放大"_s, QKeySequence(QKeySequence::ZoomIn));
    QAction *zoomOut = add(u"ActionZoomOut"_s, u"缩小"_s, QKeySequence(QKeySequence::ZoomOut));
    QAction *fitWidth = add(u"ActionFitWidth"_s, u"适合宽度"_s, QKeySequence(Qt::CTRL | Qt::Key_1));
    QAction *wholePage = add(u"ActionWholePage"_s, u"整页"_s, QKeySequence(Qt::CTRL | Qt::Key_0));
    bar->addSeparator();
    QAction *close = add(u"ActionClose"_s, u"关闭"_s, QKeySequence());

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(u"PrintPreview"_s);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    // Both connections have to stand before the dialog is first shown, because that is when the
    // widget asks for its pages; without a painter connected the preview would stay blank.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &SheetPreviewDialog::paintPreview);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &SheetPreviewDialog::showPageNumber);

    connect(print, &QAction::triggered, this, &SheetPreviewDialog::printSheets);
    connect(save, &QAction::triggered, this, &SheetPreviewDialog::saveAsPdf);
    connect(previous, &QAction::triggered, this, [this] {
        // Pages count from 1. QPrintPreviewWidget ignores a number outside its pages, so stepping
        // back from page 1 or on from the last page changes nothing, and the label is simply
        // written again.
        m_preview->setCurrentPage(m_preview->currentPage() - 1);
        showPageNumber();
    });
    connect(next, &QAction::triggered, this, [this] {
        m_preview->setCurrentPage(m_preview->currentPage() + 1);
        showPageNumber();
    });
    connect(zoomIn, &QAction::triggered, m_preview, [this] { m_preview->zoomIn(); });
    connect(zoomOut, &QAction::triggered, m_preview, [this] { m_preview->zoomOut(); });
    connect(fitWidth, &QAction::triggered, m_preview, &QPrintPreviewWidget::fitToWidth);
    connect(wholePage, &QAction::triggered, m_preview, &QPrintPreviewWidget::fitInView);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(900, 1000);
    // At most 900 by 1100, with 40 pixels of height left over for the window frame: an available
    // area of 1920 by 1040 gives 900 by 1000.
    resize(qMin(900, room.width()), qMin(1100, room.height() - 40));
}

void SheetPreviewDialog::paintPreview(QPrinter *printer)
{
    // Runs whenever the widget rebuilds its pages, so m_result describes the latest preview. No
    // progress callback is passed, hence nothing here can stop the run halfway.
    m_result = paintRegistrationSheets(*m_ctx.store, m_ctx.AppDir, m_personIds, *printer);
}

void SheetPreviewDialog::showPageNumber()
{
    // After a failed run the page count says nothing about the complete set, so the reason takes
    // its place.
    if (!m_result.done()) {
        m_pageLabel->setText(u"登记表无法生成：%1"_s.arg(m_result.error));
        return;
    }
    m_pageLabel->setText(u"第 %1 页 共 %2 页"_s.arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void SheetPreviewDialog::printSheets()
{
    // Without a printer the sheets still go to paper by way of a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        m_ctx.prompt->message(u"没有可用的打印机，可以另存为 PDF 后再打印。"_s);
        return;
    }
    // A printer of its own keeps the choices made in the print dialog, such as device or copies,
    // away from m_printer, which the preview goes on using. A4 is set beforehand so that the
    // dialog opens with it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"打印登记表"_s);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SheetRunResult result = paintRegistrationSheets(*m_ctx.store, m_ctx.AppDir, m_personIds, printer);
    // Pages painted before the failure stay on the device, so paper may come out despite this
    // message.
    if (!result.done()) {
        m_ctx.prompt->message(u"登记表未能打印：%1"_s.arg(result.error));
        return;
    }
    LogToPane(m_ctx, u"登记表已送往打印机 %1（%2 页）"_s.arg(printer.printerName()).arg(result.pages));
}

void SheetPreviewDialog::saveAsPdf()
{
    // The returned flag is not needed, since saveSheetsAsPdf tells the user the outcome itself;
    // the preview stays open either way. The person's name shapes the proposed file name just when
    // the list holds a single person.
    saveSheetsAsPdf(m_ctx, m_personIds, proposedSheetFileName(m_personName, int(m_personIds.size())), this);
}
