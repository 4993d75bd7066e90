/*
 * Turns rows of SQL statements into CSV files, for one statement on the caller's connection or for
 * many jobs on worker threads. writeRows formats rows into a buffer and flushes it to an
 * uncommitted SafeFileWriter; the commit comes after the last row is written. A job in parts
 * streams each part to its own writer, and the worker that ends the last part joins them,
 * rebuilding row numbers and progress lines. Workers share a unit counter, a stop flag and
 * mutex-guarded slots, while the calling thread reports jobs in their order.
 */
#include "export/CsvWriter.h"

#include "store/FileHelpers.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Buffered bytes, 1 MiB, at which writeRows hands its rows to the file.
constexpr qsizetype kFlushAt = qsizetype(1) << 20;
// Used both while streaming and by joinParts, so a file in parts reports the same row counts as a
// whole one.
constexpr qint64 kProgressEvery = 1000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Expects characters that allDigits has accepted; "07" gives 0 * 10 + 0, then 0 * 10 + 7 = 7.
int digits(const char *p, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (p[i] - '0');
    return value;
}

// True for a count of 0, so a caller that needs at least one digit has to check the length itself.
bool allDigits(const char *p, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!isDigit(p[i]))
            return false;
    }
    return true;
}

// Holds for 0 to 99; 5 becomes "05".
void appendTwoDigits(QByteArray &line, int value)
{
    line.append(char('0' + value / 10));
    line.append(char('0' + value % 10));
}

void appendInteger(QByteArray &line, qint64 value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters and the terminator one
    // more.
    char buffer[24];
    const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    line.append(buffer, n);
}

// A whole number written bare; a fraction has no place in an integer column.
bool appendIntegerValue(QByteArray &line, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        appendInteger(line, value.toBool() ? 1 : 0);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        appendInteger(line, value.toLongLong());
        return true;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // d != d catches NaN. The bounds lie just inside the 64-bit range (about 9.22e18), so the
        // cast that follows is defined; they must stay ahead of it. 3.0 passes and is written as
        // 3, while 2.5 casts to 2 and is refused.
        if (d != d || d < -9.2e18 || d > 9.2e18 || qint64(d) != d)
            return false;
        appendInteger(line, qint64(d));
        return true;
    }
    default: {
        bool ok = false;
        // Text has to be a whole number once trimmed: " 42 " gives 42, "4.0" and an empty string
        // fail.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        appendInteger(line, n);
        return true;
    }
    }
}

bool appendRealValue(QByteArray &line, const QVariant &value)
{
    bool ok = false;
    // A double is taken as it is, with ok set by the comma expression; other types go through
    // their text, whose parse decides ok.
    const double d =
        value.typeId() == QMetaType::Double ? (ok = true, value.toDouble()) : value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return false;
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3, not
    // 0.30000000000000004.
    line.append(QByteArray::number(d, 'g', 15));
    return true;
}

QString conversionError(ColumnKind kind, const QString &shown)
{
    // Picks the wording by the kind that was expected. Blob and Unknown columns end in the
    // default, which names no value.
    switch (kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return QStringLiteral("'%1'不是有效的日期").arg(shown);
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return QStringLiteral("'%1'不是有效的整数").arg(shown);
    case ColumnKind::Real:
        return QStringLiteral("'%1'不是有效的数值").arg(shown);
    default:
        return QStringLiteral("不支持的字段类型");
    }
}

void emitLog(const CsvCallbacks &callbacks, const QString &line)
{
    if (callbacks.log)
        callbacks.log(line);
}

QString conversionLine(qint64 row, const QString &rest)
{
    return QStringLiteral("第 %1 行记录").arg(row) + rest;
}

QString progressLine(qint64 rows)
{
    return QStringLiteral("导出 %1 行记录").arg(rows);
}

QString countLine(const QString &title, qint64 rows)
{
    return QStringLiteral("[%1]导出 %2 条记录!").arg(title).arg(rows);
}

// What the rows of a statement tell the pane as they are written: a value its column's kind
// cannot hold (the row's number and the rest of the line), and every kProgressEvery rows.
struct RowEvents {
    // row counts from 1 within the statement. Either function may be empty; writeRows and
    // appendCsvRow test before calling.
    std::function<void(qint64 row, const QString &rest)> conversion;
    std::function<void(qint64 rows)> progress;
};

} // namespace

void appendCsvText(QByteArray &line, QByteArrayView utf8)
{
    // Bytes <= 32 are ASCII in UTF-8, so trimming bytes trims characters.
    const char *begin = utf8.data();
    const char *end = begin + utf8.size();
    // Trimming comes before the quotes are added and can use up the whole value, which then gives
    // "" and so stays distinct from null, which gives no bytes at all.
    while (begin < end && static_cast<unsigned char>(*begin) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(end[-1]) <= 32)
        --end;
    line.append('"');
    while (begin < end) {
        // Copies the stretches between line feeds instead of single bytes: "a\nb" is appended as
        // "a" and then "b", giving "ab" in quotes.
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', size_t(end - begin)));
        if (!lf) {
            line.append(begin, end - begin);
            break;
        }
        line.append(begin, lf - begin);
        begin = lf + 1;
    }
    line.append('"');
}

bool appendCsvDate(QByteArray &line, QByteArrayView stored)
{
    const char *p = stored.data();
    qsizetype n = stored.size();
    // Blanks are cut at the end only; a leading blank fails the digit test below.
    while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= 32)
        --n;
    // The length test has to come first, as it makes the reads of p[0] to p[9] valid. A bare year
    // and month, or "2024-3-5", is refused.
    if (n < 10 || !allDigits(p, 4) || p[4] != '-' || !allDigits(p + 5, 2) || p[7] != '-' || !allDigits(p + 8, 2))
        return false;
    const int year = digits(p, 4);
    const int month = digits(p + 5, 2);
    const int day = digits(p + 8, 2);
    // Checks the calendar, not just the shape: 2023-02-29 is refused, 2024-02-29 passes.
    if (!QDate::isValid(year, month, day))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool fraction = false;
    if (n > 10) {
        // "HH:MM" or "HH:MM:SS", optionally with a fraction of a second.
        if ((p[10] != ' ' && p[10] != 'T') || n < 16 || !allDigits(p + 11, 2) || p[13] != ':' || !allDigits(p + 14, 2))
            return false;
        hour = digits(p + 11, 2);
        minute = digits(p + 14, 2);
        // The minutes end at index 15, so 16 is where seconds, a fraction or the end of the text
        // may follow. With seconds present, at moves on to 19.
        qsizetype at = 16;
        if (at < n) {
            if (p[at] != ':' || n < at + 3 || !allDigits(p + at + 1, 2))
                return false;
            second = digits(p + at + 1, 2);
            at += 3;
        }
        if (at < n) {
            // A lone trailing dot is refused here, since allDigits would accept the empty run
            // after it.
            if (p[at] != '.' || at + 1 >= n || !allDigits(p + at + 1, int(n - at - 1)))
                return false;
            // Remembers whether the fraction is above zero. "00:00:00.000" still counts as
            // midnight, "00:00:00.500" does not.
            for (qsizetype i = at + 1; i < n; ++i)
                fraction = fraction || p[i] != '0';
        }
        if (hour > 23 || minute > 59 || second > 59)
            return false;
    }
    // Nothing is appended before every check has passed, so a false return leaves line as it was;
    // appendCsvRow relies on this and does not cut the buffer back for dates.
    line.append('"');
    line.append(p, 10);
    // Midnight is written as the date alone. Otherwise the time is written to the second and the
    // fraction's digits are dropped: "2024-03-05T00:00:00.500" becomes "2024-03-05 00:00:00".
    if (hour != 0 || minute != 0 || second != 0 || fraction) {
        line.append(' ');
        appendTwoDigits(line, hour);
        line.append(':');
        appendTwoDigits(line, minute);
        line.append(':');
        appendTwoDigits(line, second);
    }
    line.append('"');
    return true;
}

bool appendCsvValue(QByteArray &line, ColumnKind kind, const QVariant &value)
{
    // Null is a success with no bytes, so the field is empty and no conversion error is reported.
    if (value.isNull())
        return true;
    switch (kind) {
    case ColumnKind::Text:
        appendCsvText(line, value.toString().toUtf8());
        return true;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        // Date objects are turned into text first so that they pass the same checks and the same
        // midnight rule as stored strings.
        if (value.typeId() == QMetaType::QDate)
            return appendCsvDate(line, value.toDate().toString(Qt::ISODate).toLatin1());
        if (value.typeId() == QMetaType::QDateTime)
            return appendCsvDate(line, value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1());
        if (value.typeId() != QMetaType::QString)
            return false;
        return appendCsvDate(line, value.toString().toLatin1());
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return appendIntegerValue(line, value);
    case ColumnKind::Real:
        return appendRealValue(line, value);
    case ColumnKind::Blob:
        return false;
    case ColumnKind::Unknown:
        // Unknown leaves this switch for the one below, which goes by the value's own type.
        break;
    }
    // An expression column: its kind is what the value is.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return appendIntegerValue(line, value);
    case QMetaType::Double:
        return appendRealValue(line, value);
    case QMetaType::QByteArray:
        return false;
    default:
        appendCsvText(line, value.toString().toUtf8());
        return true;
    }
}

namespace {

// The kind of every column of the statement's first row, which every later row is written by.
QList<ColumnKind> columnKinds(const Statement &statement)
{
    const int columns = statement.columnCount();
    QList<ColumnKind> kinds;
    kinds.reserve(columns);
    for (int i = 0; i < columns; ++i)
        kinds.append(statement.columnKind(i));
    return kinds;
}

// The fields of the statement's current row, comma-separated. A value its column's kind cannot
// hold leaves its field empty and logs the conversion error; the row goes on.
void appendCsvRow(QByteArray &buffer, const Statement &statement, const QList<ColumnKind> &kinds, qint64 rowNumber,
                  const RowEvents &events)
{
    for (int i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            buffer.append(',');
        // The comma is already written, so a null keeps its place and later fields stay in their
        // columns.
        if (statement.isNull(i))
            continue;
        const ColumnKind kind = kinds.at(i);
        bool ok = true;
        // Text and dates are formatted straight from the statement's UTF-8 bytes; the remaining
        // kinds go through a QVariant and appendCsvValue.
        if (kind == ColumnKind::Text) {
            appendCsvText(buffer, statement.utf8(i));
        } else if (kind == ColumnKind::Date || kind == ColumnKind::DateTime) {
            ok = appendCsvDate(buffer, statement.utf8(i));
        } else {
            // The size before the field lets a failed conversion be cut back to an empty field,
            // whatever was appended on the way.
            const qsizetype before = buffer.size();
            ok = appendCsvValue(buffer, kind, statement.value(i));
            if (!ok)
                buffer.truncate(before);
        }
        if (!ok && events.conversion) {
            // Column numbers shown to the user start at 1. The name and the message are filled in
            // by one arg call, so a "%3" inside a column name is left as text.
            events.conversion(rowNumber, QStringLiteral("[第 %1 字段名:%2]转换出错:%3")
                                             .arg(i + 1)
                                             .arg(statement.columnName(i), conversionError(kind, statement.text(i))));
        }
    }
}

CsvResult writeFailed(CsvResult result, const QString &path, const SafeFileWriter &file)
{
    // Works on its own copy of the result, so the number of rows read so far is kept beside the
    // error.
    result.status = CsvResult::Status::WriteFailed;
    result.error = QStringLiteral("无法写入文件%1:%2").arg(path, file.error());
    return result;
}

// Streams the rows of sql into file: CR LF between rows, none after the last; the header and
// its CR LF first when one is given. The file is opened at the first row (no row, no file) and
// left uncommitted.
CsvResult writeRows(Store &store, const QString &sql, const QString *header, const QString &path, SafeFileWriter &file,
                    const RowEvents &events)
{
    CsvResult result;
    Statement statement = store.prepare(sql);
    if (!statement.isValid()) {
        result.status = CsvResult::Status::QueryFailed;
        result.error = store.lastError();
        return result;
    }
    Statement::Step step = statement.step();
    // Without a first row the result is Ok with 0 rows or a query error, and file has not been
    // opened in either case.
    if (step != Statement::Step::Row) {
        if (step == Statement::Step::Error) {
            result.status = CsvResult::Status::QueryFailed;
            result.error = statement.errorMessage();
        }
        return result;
    }

    const QList<ColumnKind> kinds = columnKinds(statement);
    QByteArray buffer;
    // The flush test runs after a complete row, so the buffer can pass kFlushAt; the extra 64 KiB
    // is room for that.
    buffer.reserve(kFlushAt + 64 * 1024);
    if (header) {
        buffer.append(header->toUtf8());
        buffer.append("\r\n");
    }

    while (step == Statement::Step::Row) {
        ++result.rows;
        // Created only now: a statement without rows leaves no file.
        if (result.rows == 1 && !file.open())
            return writeFailed(result, path, file);
        // The separator goes before each row but the first. A file therefore ends without CR LF,
        // which joinParts needs when it puts its own between two parts.
        if (result.rows > 1)
            buffer.append("\r\n");
        appendCsvRow(buffer, statement, kinds, result.rows, events);
        if (buffer.size() >= kFlushAt) {
            if (!file.write(buffer))
                return writeFailed(result, path, file);
            buffer.clear();
        }
        // Comes after the row's conversion errors, an order joinParts reproduces.
        if (result.rows % kProgressEvery == 0 && events.progress)
            events.progress(result.rows);
        step = statement.step();
    }

    if (step == Statement::Step::Error) {
        // The temporary file goes with `file`: a half-read table leaves nothing behind.
        result.status = CsvResult::Status::QueryFailed;
        result.error = statement.errorMessage();
        return result;
    }
    // Writes what is left since the last flush. The commit is left to the caller, since a part
    // must not appear at the final path by itself.
    if (!file.write(buffer))
        return writeFailed(result, path, file);
    return result;
}

// One part of a file, written and waiting to be joined.
struct PartOutcome {
    // Its rows count this part alone; joinParts adds the rows of the parts before it.
    CsvResult result;
    // Keeps the part's uncommitted rows until the join. Null when the worker had no connection, in
    // which case result is a failure and joinParts returns before using it.
    std::unique_ptr<SafeFileWriter> file;
    QList<std::pair<qint64, QString>> conversions; // row within the part, rest of the line
};

PartOutcome writePart(Store &store, const CsvJob &job, int part)
{
    PartOutcome outcome;
    const CsvPart &of = job.parts.at(part);
    outcome.file = std::make_unique<SafeFileWriter>(job.path);
    // Runs on the connection that will run the part's sql, before that statement is prepared.
    if (of.prepare && !of.prepare(store)) {
        outcome.result.status = CsvResult::Status::QueryFailed;
        outcome.result.error = store.lastError();
        return outcome;
    }
    RowEvents events;
    // Errors are kept with their row inside the part, because the rows of earlier parts may not be
    // counted yet. Progress is not recorded, as joinParts derives it from the row totals.
    events.conversion = [&outcome](qint64 row, const QString &rest) { outcome.conversions.append({row, rest}); };
    // The first part alone gets the header, and writes it only if it has a row.
    outcome.result = writeRows(store, of.sql, part == 0 ? &job.header : nullptr, job.path, *outcome.file, events);
    return outcome;
}

// The parts of a file joined in their order into the file and the pane lines one statement
// over all their rows would have given: the same bytes, the same row numbers.
CsvFileOutcome joinParts(const CsvJob &job, std::vector<PartOutcome> &parts)
{
    CsvFileOutcome outcome;
    qint64 rows = 0;
    qint64 nextProgress = kProgressEvery;
    // Adds the progress lines due up to and including row; nextProgress carries over from part to
    // part, so none is repeated.
    auto progressUpTo = [&](qint64 row) {
        for (; nextProgress <= row; nextProgress += kProgressEvery)
            outcome.logLines.append(progressLine(nextProgress));
    };
    for (const PartOutcome &part : parts) {
        for (const auto &[row, rest] : part.conversions) {
            // Stops one row short because a row's conversion error precedes its progress line.
            // With parts of 700 and 600 rows, an error in row 300 of the second is row 1000:
            // progressUpTo(999) adds nothing, the error line follows, and the line for 1000 comes
            // from progressUpTo(1300).
            progressUpTo(rows + row - 1);
            outcome.logLines.append(conversionLine(rows + row, rest));
        }
        progressUpTo(rows + part.result.rows);
        rows += part.result.rows;
        // The first failing part in order decides the outcome. Log lines up to it are kept, later
        // parts are ignored and nothing is committed.
        if (!part.result.ok()) {
            outcome.result = part.result;
            outcome.result.rows = rows;
            return outcome;
        }
    }
    outcome.result.rows = rows;
    // No part had a row, so the file is not created and no count line is logged.
    if (rows == 0)
        return outcome;

    // When the first part has rows, its file already starts with the header and the others are
    // appended to it, which saves copying it.
    SafeFileWriter *target = parts.front().file.get();
    std::unique_ptr<SafeFileWriter> fresh;
    bool hasRows = parts.front().result.rows > 0;
    // An empty first part left its file unopened and the header unwritten, so a new writer starts
    // with the header. With parts of 0, 3 and 2 rows, the second follows the header directly and
    // the third follows a CR LF.
    if (!hasRows) {
        fresh = std::make_unique<SafeFileWriter>(job.path);
        target = fresh.get();
        if (!target->open() || !target->write(job.header.toUtf8() + "\r\n")) {
            outcome.result = writeFailed(outcome.result, job.path, *target);
            return outcome;
        }
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].result.rows == 0)
            continue;
        // The separator is written only when rows precede this part, and empty parts were skipped
        // above, so no blank line arises.
        if ((hasRows && !target->write(QByteArrayLiteral("\r\n"))) || !target->append(*parts[i].file)) {
            outcome.result = writeFailed(outcome.result, job.path, *target);
            return outcome;
        }
        hasRows = true;
    }
    if (!target->commit()) {
        outcome.result = writeFailed(outcome.result, job.path, *target);
        return outcome;
    }
    outcome.logLines.append(countLine(job.title, rows));
    return outcome;
}

} // namespace

CsvResult ExportCsvFile(Store &store, const QString &title, const QString &header, const QString &sql,
                        const QString &path, const CsvCallbacks &callbacks)
{
    RowEvents events;
    events.conversion = [&callbacks](qint64 row, const QString &rest) {
        emitLog(callbacks, conversionLine(row, rest));
    };
    events.progress = [&callbacks](qint64 rows) {
        emitLog(callbacks, progressLine(rows));
        if (callbacks.processEvents)
            callbacks.processEvents();
    };
    SafeFileWriter file(path);
    CsvResult result = writeRows(store, sql, &header, path, file, events);
    // An error or an empty result returns before the commit, which leaves a file already at path
    // untouched.
    if (!result.ok() || result.rows == 0)
        return result;
    if (!file.commit())
        return writeFailed(result, path, file);
    // Logged after the commit, so the count line stands for a file that is in place.
    emitLog(callbacks, countLine(title, result.rows));
    return result;
}

QList<CsvFileOutcome> exportCsvFiles(const QString &dbPath, const QString &key, const QList<CsvJob> &jobs, int threads,
                                     const std::function<bool(int, const CsvFileOutcome &)> &onFileDone,
                                     const std::function<void()> &idle, const std::function<bool(Store &)> &prepare)
{
    const int count = int(jobs.size());
    // Sized once and not resized while workers run, so each job has a fixed slot; done tells when
    // that slot is filled.
    std::vector<CsvFileOutcome> outcomes(static_cast<size_t>(count));
    std::vector<char> done(size_t(count), 0);
    // The parts of a file written in parts, and how many of them are still being written.
    std::vector<std::vector<PartOutcome>> parts(static_cast<size_t>(count));
    std::vector<int> partsLeft(static_cast<size_t>(count), 0);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    // Wide tables take longest: start them first so no thread is left with one at the end.
    std::vector<int> startOrder(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        startOrder[size_t(i)] = i;
    // Width is judged by the commas in the header. The stable sort keeps job order among equal
    // widths.
    std::stable_sort(startOrder.begin(), startOrder.end(), [&jobs](int a, int b) {
        return jobs.at(a).header.count(QLatin1Char(',')) > jobs.at(b).header.count(QLatin1Char(','));
    });
    // What a connection takes next: a whole file (part -1) or one part of one.
    std::vector<std::pair<int, int>> units;
    for (int index : startOrder) {
        const int partCount = int(jobs.at(index).parts.size());
        parts[size_t(index)].resize(size_t(partCount));
        partsLeft[size_t(index)] = partCount;
        if (partCount == 0)
            units.emplace_back(index, -1);
        for (int part = 0; part < partCount; ++part)
            units.emplace_back(index, part);
    }
    const int unitCount = int(units.size());

    auto finished = [&](int index, CsvFileOutcome outcome) {
        {
            // Slot and flag change under the mutex that the waiting thread holds when it tests the
            // flag, so a job seen as done has its outcome complete.
            const std::lock_guard<std::mutex> lock(mutex);
            outcomes[size_t(index)] = std::move(outcome);
            done[size_t(index)] = 1;
        }
        changed.notify_all();
    };

    auto work = [&]() {
        QString openError;
        std::unique_ptr<Store> store = Store::open(dbPath, key, Store::Mode::ReadOnly, &openError);
        // A failed open or prepare leaves store null, but the worker goes on taking units and
        // marks them failed. If it simply ended, the calling thread could wait forever for a job
        // that nobody finishes.
        if (store && prepare && !prepare(*store)) {
            openError = store->lastError();
            store.reset();
        }
        for (;;) {
            // The atomic increment gives each unit to one worker. The stop flag is looked at
            // between units, so a unit already begun runs to its end.
            const int taken = next.fetch_add(1);
            if (taken >= unitCount || stop.load())
                return;
            const auto [index, part] = units[size_t(taken)];
            const CsvJob &job = jobs.at(index);
            if (part < 0) {
                CsvFileOutcome outcome;
                if (store) {
                    CsvCallbacks callbacks;
                    // Lines are collected for replay on the calling thread, and processEvents
                    // stays unset because this is a worker thread.
                    callbacks.log = [&outcome](const QString &line) { outcome.logLines.append(line); };
                    outcome.result = ExportCsvFile(*store, job.title, job.header, job.sql, job.path, callbacks);
                } else {
                    outcome.result.status = CsvResult::Status::QueryFailed;
                    outcome.result.error = openError;
                }
                finished(index, std::move(outcome));
                continue;
            }
            PartOutcome written;
            if (store) {
                written = writePart(*store, job, part);
            } else {
                written.result.status = CsvResult::Status::QueryFailed;
                written.result.error = openError;
            }
            bool last = false;
            {
                // Storing the part and counting it down happen under one lock, so the worker that
                // brings the count to 0 sees all the parts stored. The join itself runs outside
                // the lock and does not hold up other workers.
                const std::lock_guard<std::mutex> lock(mutex);
                parts[size_t(index)][size_t(part)] = std::move(written);
                last = --partsLeft[size_t(index)] == 0;
            }
            // Only the connection that wrote the last part touches the parts from here on.
            if (last)
                finished(index, joinParts(job, parts[size_t(index)]));
        }
    };

    std::vector<std::thread> workers;
    // A thread count of 0 or less still gives one worker, and no more are started than there are
    // units. Without units the loop below starts none.
    const int workerCount = std::max(1, std::min(threads, unitCount));
    for (int i = 0; i < unitCount && i < workerCount; ++i)
        workers.emplace_back(work);

    int reported = 0;
    while (reported < count) {
        bool ready = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waits for the next job in job order, even if later ones are done already, and wakes
            // after 50 ms at the latest so that idle gets its turn.
            ready = changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return done[size_t(reported)] != 0; });
        }
        if (!ready) {
            if (idle)
                idle();
            continue;
        }
        // Read without the lock: once done is set, no worker writes to this slot again.
        const CsvFileOutcome &outcome = outcomes[size_t(reported)];
        // The callback also receives a failed outcome, and the failure then ends the run whatever
        // the callback returns.
        const bool goOn = (onFileDone ? onFileDone(reported, outcome) : true) && outcome.result.ok();
        ++reported;
        if (!goOn) {
            stop.store(true);
            break;
        }
    }
    // Workers use this function's local variables by reference, so they must end before it
    // returns. After the joins, done and outcomes can be read without the mutex.
    for (std::thread &worker : workers)
        worker.join();

    // Files after the one that stopped the run would not exist had they been written in turn.
    for (int i = reported; i < count; ++i) {
        // Jobs without rows are passed over, since they wrote no file. If job 1 of five stops the
        // run, reported is 2 and files written for jobs 2 to 4 are removed.
        if (done[size_t(i)] && outcomes[size_t(i)].result.ok() && outcomes[size_t(i)].result.rows > 0)
            QFile::remove(jobs.at(i).path);
    }
    // Returns the reported outcomes alone, the one that stopped the run included.
    return QList<CsvFileOutcome>(std::make_move_iterator(outcomes.begin()),
                                 std::make_move_iterator(outcomes.begin() + reported));
}
