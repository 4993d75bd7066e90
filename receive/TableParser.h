#pragma once

#include "receive/CsvLineSplitter.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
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

// A data line that cannot be split honestly: kept, never guessed, never dropped.
struct RejectedLine {
    qint64 lineNo = 0; // in the file, the header being line 1
    QString reason;
    QByteArray line;   // whole, or its first bytes when it is longer than the columns allow
    // The person, where every split the forms allow agrees on it; null otherwise.
    QByteArray idcard;
    QByteArray category;
};

// A package is refused whole when more lines than this cannot be split honestly, or when the
// lines kept aside take more bytes than this: they wait in memory for the end of the load.
inline constexpr qint64 kMaxRejectedLines = 10000;
inline constexpr qint64 kMaxRejectedBytes = qint64(64) << 20;

// What the parsers of one package's files gather together: the persons (identity number +
// '\x1f' + category code) of its rows and of its rejected lines, handed over batch by batch
// (the loader moves them to the database when they grow many), and how many lines were rejected.
struct PersonKeys {
    std::mutex mutex;
    QSet<QByteArray> keys;
    std::atomic<qint64> rejected{0};
    std::atomic<qint64> rejectedBytes{0};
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
