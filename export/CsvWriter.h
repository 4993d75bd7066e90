#pragma once

#include "store/Store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Field formatting of the package's CSV files. Text: characters <= 32 trimmed at both ends,
// line feeds dropped, carriage returns and quotes kept, enclosed in quotes. Dates
// "YYYY-MM-DD" (plus " HH:MM:SS" when not midnight) in quotes. Integers bare. Null: nothing.
void appendCsvText(QByteArray &line, QByteArrayView utf8);
// Stored "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (also with "T"); false when it is no date.
bool appendCsvDate(QByteArray &line, QByteArrayView stored);
// One value as the store gives it, by the column's kind. false when it cannot be converted
// (the field then stays empty and the caller reports it).
bool appendCsvValue(QByteArray &line, ColumnKind kind, const QVariant &value);

struct CsvCallbacks {
    // Pane lines, in the order they arise ("导出 1000 行记录", conversion errors, the count line).
    std::function<void(const QString &)> log;
    // Called every 1000 rows so the caller can let pending user-interface events through.
    std::function<void()> processEvents;
};

struct CsvResult {
    enum class Status {
        Ok,          // written, or no row and so no file
        QueryFailed, // the statement could not run or stopped with an error; error has the text
        WriteFailed  // the file could not be written; nothing is left at path
    };
    Status status = Status::Ok;
    qint64 rows = 0; // rows read
    QString error;
    bool ok() const { return status == Status::Ok; }
};

// Runs sql on store and writes its rows to path (header + CR LF, rows separated by CR LF,
// none after the last, UTF-8 without BOM). Streams the rows into a temporary owner-only
// file and renames it into place, so the file is complete or absent. No row: no file, no
// message, an existing file is left alone. Safe to call from several threads at once when
// each has its own Store (ReadOnly connections).
CsvResult ExportCsvFile(Store &store, const QString &title, const QString &header, const QString &sql,
                        const QString &path, const CsvCallbacks &callbacks = {});

// One file of a parallel run, with the pane lines it produced, to be replayed in order.
struct CsvFileOutcome {
    CsvResult result;
    QStringList logLines;
};

// A part of a file, written on whichever connection takes it: its statement gives the rows
// that follow the rows of the part before it. prepare, when given, runs on that connection
// first (on its thread); a false from it fails the part with the store's error.
struct CsvPart {
    QString sql;
    std::function<bool(Store &)> prepare;
};

struct CsvJob {
    QString title;
    QString header;
    QString sql;
    QString path;
    // When given, the file is written as these parts side by side and joined in their order
    // (sql is not run): the same bytes and pane lines as one statement giving the parts' rows
    // one after the other.
    QList<CsvPart> parts;
};

// Writes the jobs on up to `threads` ReadOnly connections to the database at dbPath, a file
// in parts on several of them at once.
// onFileDone is called on the calling thread for each job in job order as soon as it and
// all jobs before it are done (replay its logLines there); return false from it to stop
// after that job. idle is called on the calling thread while waiting (every ~50 ms).
// Jobs after the first failed one are not reported. prepare, when given, runs on each
// connection before its first job (on that connection's thread); a false from it fails the
// jobs of that connection with the store's error. Returns the outcomes in job order.
QList<CsvFileOutcome> exportCsvFiles(const QString &dbPath, const QString &key, const QList<CsvJob> &jobs, int threads,
                                     const std::function<bool(int index, const CsvFileOutcome &)> &onFileDone,
                                     const std::function<void()> &idle = {},
                                     const std::function<bool(Store &)> &prepare = {});
