#pragma once

#include <QString>
#include <QWidget>

struct AppContext;

// The three documents behind each row of the download window.
enum class ReferenceKind { Table, Instructions, Conditions };

// Row n (1..14): its label, and the document title of one of its buttons
// (empty for rows 12 to 14, which have no documents).
QString referenceRowLabel(int row);
QString referenceDocumentTitle(int row, ReferenceKind kind);
// The delivered file behind a title: the title up to its first full stop, then
// "table", "info2" or "info".
QString referenceSourceFile(const QString &title, ReferenceKind kind);

// "十四个专业库资料下载", docked in the main window's pane.
class ReferenceDownloads : public QWidget {
    Q_OBJECT
public:
    ReferenceDownloads(AppContext &ctx, QWidget *parent = nullptr);

    void DownLoadExecute(int row);
    void ActionDOC2Execute(int row);
    void ActionDOCExecute(int row);

private:
    void save(int row, ReferenceKind kind);

    AppContext &m_ctx;
};
