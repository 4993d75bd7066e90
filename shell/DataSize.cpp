/*
 * Turns a byte count into a short text, dividing by 1024 until the rounded number stays below 1024
 * or TB is reached.
 */
#include "shell/DataSize.h"

#include <iterator>

QString dataSizeText(qint64 bytes)
{
    // A negative count reads as "0 B".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(qMax<qint64>(bytes, 0));
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // 1023.96 KB would read "1024.0 KB": it is the next unit's 1.0.
    while (value >= 1023.95 && unit + 1 < int(std::size(units))) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}
