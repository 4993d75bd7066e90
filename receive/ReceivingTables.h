#pragma once

#include "receive/CsvLineSplitter.h"

#include <QList>
#include <QString>
#include <QStringList>

// The table a CSV file of the package is loaded into: named after the file (XX8.csv -> xx8),
// one text column per header name (in lower case, so unquoted names work in every database),
// with the form the writer gives each field.
struct ReceivingTable {
    QString fileName;      // "XX8.csv"
    QString title;         // the content's name, as the sender's messages show it
    QString header;        // the header line as the writer writes it
    QString name;          // "xx8"
    QStringList columns;   // header names in lower case, in header order
    QList<FieldForm> forms; // per column
    QList<FieldRule> rules; // per column: the form, the GBK width, the dictionary or city values
    qint64 maxLineBytes = 0; // the longest data line the sender's widths allow
    int idcardColumn = -1;  // index of "idcard"
    int categoryColumn = -1; // index of "betosys", the category code
};

// A text column without a stated width holds at most this many bytes here: a line longer than
// every column allows is refused by its length, never held whole.
inline constexpr qint64 kUnboundedTextBytes = qint64(1) << 20;

// The thirty tables, in the order of the file set.
const QList<ReceivingTable> &receivingTables();
// nullptr for a file name outside the set; ignores letter case.
const ReceivingTable *receivingTable(const QString &fileName);
