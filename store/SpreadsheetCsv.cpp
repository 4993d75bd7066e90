#include "store/SpreadsheetCsv.h"

#include <QRegularExpression>

namespace {

bool startsLikeFormula(const QString &text)
{
    static const QRegularExpression signedNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-][0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?")));
    if (text.isEmpty() || !QStringView(u"=+-@\t\r").contains(text.front()))
        return false;
    return !signedNumber.match(text).hasMatch();
}

} // namespace

QByteArray spreadsheetField(const QString &text, CsvQuoting quoting)
{
    QByteArray field = text.toUtf8();
    if (startsLikeFormula(text))
        field.prepend('\'');
    const bool quoted = quoting == CsvQuoting::Always || field.contains(',') || field.contains('"') ||
                        field.contains('\n') || field.contains('\r');
    if (!quoted)
        return field;
    field.replace('"', "\"\"");
    return '"' + field + '"';
}
