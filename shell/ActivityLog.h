#pragma once

#include <QString>

class QPlainTextEdit;
struct AppContext;

// Time-stamped line into the pane (when given) and into AppDir/Log/Sys<YYYYMMDD>.Txt (GBK, CR LF).
// Never fails visibly: a log file that cannot be opened makes the call a no-op.
void LogToPane(const QString &appDir, const QString &text, QPlainTextEdit *pane);
void LogToPane(const AppContext &ctx, const QString &text);
