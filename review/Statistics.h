#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;

// What the persons of each category are counted by.
enum class Breakdown { Sex, Education, AgeBand, Exported };

// Persons per category (rows) and value (columns), with the totals.
struct FigureTable {
    QStringList values;        // the column headings, "合计" not included
    QList<int> categories;     // RCLX of each row
    QList<QList<int>> counts;  // counts[row][column]
    int total(int row) const;
    int columnTotal(int column) const;
    int grandTotal() const;
};

QString breakdownCaption(Breakdown by);

// With the store's key, the education, which only the wide rows hold, is read on as many
// read-only connections side by side; without it, on the caller's connection alone.
struct FigureReading {
    QString key; // DatabasePassword
    int threads = 1;
};

// The figures of the categories in scope ("(1,3)"); nullopt when the store cannot answer.
// Ages are taken on today. Beyond the fixed values of a breakdown, the twenty most frequent
// have a column each; when there are more, the rest are counted together under 其他.
std::optional<FigureTable> readFigures(Store &store, const QString &categoryScope, Breakdown by, const QDate &today,
                                       const FigureReading &reading = {});

// The table as a spreadsheet reads it: UTF-8 with a byte-order mark, a heading row, one row
// per category and a total row, CR LF between rows.
QByteArray figuresCsv(const FigureTable &table, Breakdown by);
