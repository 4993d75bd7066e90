#include "review/SpreadsheetCsv.h"

#include <QByteArrayView>

QByteArray spreadsheetField(const QString &text)
{
    QByteArray field = text.toUtf8();
    // A spreadsheet would run a stored text that starts like a formula.
    if (!field.isEmpty() && QByteArrayView("=+-@\t\r").contains(field.front()))
        field.prepend('\'');
    field.replace('"', "\"\"");
    return '"' + field + '"';
}
