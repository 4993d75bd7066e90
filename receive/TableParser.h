#pragma once

#include "receive/CsvLineSplitter.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

class PackageContents;
struct ReceivingTable;

// Rows of one CSV file, split on a thread of their own while the loader writes the rows
// before them; the fields point into text.
struct RowBatch {
    QByteArray text;
    QList<CsvField> fields; // table.columns.size() per row, row after row
    qint64 rows = 0;
};

// A data line that cannot be split honestly: kept whole, never guessed, never dropped.
struct RejectedLine {
    qint64 lineNo = 0; // in the file, the header being line 1
    QString reason;
    QByteArray line;
};

// The persons (identity number + '\x1f' + category code) of the rows of a package, filled by
// the parsers of its files.
struct PersonKeys {
    std::mutex mutex;
    QSet<QByteArray> keys;
};

class TableParser {
public:
    // Starts reading entry of contents at once, on a thread of its own; adds the persons of its
    // rows to persons once the file has been read.
    TableParser(PackageContents &contents, const QString &entry, const ReceivingTable &table, PersonKeys *persons);
    ~TableParser();
    TableParser(const TableParser &) = delete;
    TableParser &operator=(const TableParser &) = delete;

    // The next batch; false once the file has ended or broken off (see problem()).
    bool next(RowBatch *batch);
    // Stops the reading early (the loader failed).
    void abandon();

    // Valid once next() returned false.
    QString problem() const;            // empty when the file was read and split to its end
    QList<RejectedLine> rejected() const;

    struct Shared;

private:
    std::unique_ptr<Shared> m_shared;
};
