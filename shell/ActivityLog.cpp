#include "shell/ActivityLog.h"

#include "shell/AppContext.h"

#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringEncoder>

namespace {

constexpr int MaxPaneLines = 10000;

QString stamped(const QString &text)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text;
}

// An empty QPlainTextEdit still reports one block; the pane counts lines of text.
int paneLineCount(const QPlainTextEdit *pane)
{
    return pane->document()->isEmpty() ? 0 : pane->blockCount();
}

// Runs show(stampedLine) and appends the line to the day's file; false, showing nothing,
// when the file cannot be opened.
template<typename Show> bool writeLogLine(const QString &appDir, const QString &text, Show show)
{
    const QString fileName = appDir + QStringLiteral("/Log/Sys") +
                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Txt");
    QFile file(fileName);
    // The folder is made at start-up; when it is gone the call is silent and nothing is logged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;

    show(stamped(text));

    QStringEncoder gbk("GBK");
    const QByteArray line = gbk.encode(stamped(text) + QStringLiteral("\r\n"));
    file.write(line);
    file.close();
    return true;
}

} // namespace

ActivityLog::ActivityLog(QString appDir, QObject *parent)
    : QObject(parent)
    , m_appDir(std::move(appDir))
{
}

void ActivityLog::log(const QString &text)
{
    writeLogLine(m_appDir, text, [this](const QString &line) { emit lineLogged(line); });
}

void ActivityLog::requestPane()
{
    emit paneRequested();
}

void appendToPane(QPlainTextEdit *pane, const QString &stampedLine)
{
    if (paneLineCount(pane) >= MaxPaneLines)
        pane->clear();
    pane->appendPlainText(stampedLine);
}

void LogToPane(const QString &appDir, const QString &text, QPlainTextEdit *pane)
{
    writeLogLine(appDir, text, [pane](const QString &line) {
        if (pane)
            appendToPane(pane, line);
    });
}

void LogToPane(const AppContext &ctx, const QString &text)
{
    if (ctx.activityLog)
        ctx.activityLog->log(text);
    else
        LogToPane(ctx.AppDir, text, nullptr);
}
