#include "shell/ActivityLog.h"

#include "shell/AppContext.h"

#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QStringEncoder>

namespace {

constexpr int MaxPaneLines = 10000;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "));
}

// An empty QPlainTextEdit still reports one block; the pane counts lines of text.
int paneLineCount(const QPlainTextEdit *pane)
{
    return pane->document()->isEmpty() ? 0 : pane->blockCount();
}

} // namespace

void LogToPane(const QString &appDir, const QString &text, QPlainTextEdit *pane)
{
    const QString fileName = appDir + QStringLiteral("/Log/Sys") +
                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Txt");
    QFile file(fileName);
    // The folder is made at start-up; when it is gone the call is silent and nothing is logged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;

    if (pane) {
        if (paneLineCount(pane) >= MaxPaneLines)
            pane->clear();
        pane->appendPlainText(stamp() + text);
    }

    QStringEncoder gbk("GBK");
    const QByteArray line = gbk.encode(stamp() + text + QStringLiteral("\r\n"));
    file.write(line);
    file.close();
}

void LogToPane(const AppContext &ctx, const QString &text)
{
    LogToPane(ctx.AppDir, text, ctx.MemoTishi);
}
