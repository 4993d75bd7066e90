#pragma once

#include <QByteArray>
#include <QString>

// CSV for the operator's spreadsheet (not the package's format): UTF-8 with a byte-order mark,
// every text quoted with its quotes doubled, CR LF between rows.
inline constexpr char SpreadsheetBom[] = "\xEF\xBB\xBF";
QByteArray spreadsheetField(const QString &text);
