#pragma once

#include <QObject>
#include <QString>

class QPlainTextEdit;
struct AppContext;

// 运行日志: the day's log AppDir/Log/Sys<YYYYMMDD>.Txt (GBK, CR LF, a time stamp on every line).
// Whoever shows the lines (the main window's message pane) connects to its signals, so those
// that log need not know where the lines appear.
class ActivityLog : public QObject {
    Q_OBJECT
public:
    explicit ActivityLog(QString appDir, QObject *parent = nullptr);

    // Writes the stamped line and emits lineLogged; without a log file the call is a no-op.
    void log(const QString &text);
    // Asks whoever shows the lines to bring them into view (a long job is about to report).
    void requestPane();

signals:
    void lineLogged(const QString &stampedLine);
    void paneRequested();

private:
    QString m_appDir;
};

// Appends a stamped line to the pane, clearing it first once it holds 10,000 lines.
void appendToPane(QPlainTextEdit *pane, const QString &stampedLine);

// Time-stamped line into the pane (when given) and into the day's log file.
// Never fails visibly: a log file that cannot be opened makes the call a no-op.
void LogToPane(const QString &appDir, const QString &text, QPlainTextEdit *pane);
// Through the context's activity log when there is one, otherwise into the file only.
void LogToPane(const AppContext &ctx, const QString &text);
