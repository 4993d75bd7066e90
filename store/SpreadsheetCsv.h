#pragma once

#include <QByteArray>
#include <QString>

// CSV for a spreadsheet (not the package's format): UTF-8 after a byte-order mark, fields
// separated by commas, CR LF between rows.
inline constexpr char SpreadsheetBom[] = "\xEF\xBB\xBF";

enum class CsvQuoting {
    Always,     // every field in quotes
    WhenNeeded, // only a field holding a comma, a quote or a line end
};

// A text as one field, inner quotes doubled. A text that starts like a formula (= + - @, tab,
// CR) gets a leading ', so a stored or received value never runs in the spreadsheet; a signed
// number ("-12.5") is no formula and stays a number.
QByteArray spreadsheetField(const QString &text, CsvQuoting quoting = CsvQuoting::Always);
