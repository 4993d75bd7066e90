#pragma once

#include "entry/print/PrintSheets.h"

#include <QDialog>
#include <QList>
#include <QPrinter>

struct AppContext;
class QLabel;
class QPrintPreviewWidget;

// The print preview of registration sheets, with 打印 (the system's printers) and 另存为 PDF.
class SheetPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // personName names the file offered for one person.
    SheetPreviewDialog(AppContext &ctx, const QList<qint64> &personIds, const QString &personName,
                       QWidget *parent = nullptr);

    QPrintPreviewWidget *preview() const { return m_preview; }
    // What the last painting of the preview came to.
    const SheetRunResult &previewResult() const { return m_result; }

public slots:
    void printSheets();
    void saveAsPdf();

private:
    void paintPreview(QPrinter *printer);
    void showPageNumber();

    AppContext &m_ctx;
    QList<qint64> m_personIds;
    QString m_personName;
    QPrinter m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_pageLabel = nullptr;
    SheetRunResult m_result;
};
