/*
 * Reads one CSV entry of a package on its own thread and hands its rows to the loader through a
 * bounded queue. run() feeds the chunks to a CsvLineReader and gathers whole lines, flush() splits
 * them into a RowBatch, push() queues it and next() takes it out. Lines that do not split go to a
 * list of their own, and persons to a set shared by the package's parsers. One mutex and one
 * condition variable guard the queue and the flags that end the work.
 */
#include "receive/TableParser.h"

#include "receive/CsvLineReader.h"
#include "receive/PackageContents.h"
#include "receive/ReceivingTables.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

constexpr qsizetype kBatchBytes = qsizetype(1) << 20;
// Lines of a batch at most: empty lines add no bytes, and must not gather without bound either.
constexpr size_t kBatchLines = 65536;
// Bounds the memory when the loader is slower than the parser: with short lines, about 8 MiB of
// text waits per file.
constexpr size_t kQueuedBatches = 8;

} // namespace

struct TableParser::Shared {
    // contents and table are held by reference and have to outlive the parser; entry is a copy.
    PackageContents &contents;
    const QString entry;
    const ReceivingTable &table;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RowBatch> queue;
    bool finished = false;
    bool abandoned = false;

    // Touched by the parsing thread only until finished.
    QString problem;
    QList<RejectedLine> rejected;
    QSet<QByteArray> persons;
    bool tooManyRejected = false;
    PersonKeys &allPersons;
    std::thread thread;

    Shared(PackageContents &c, const QString &e, const ReceivingTable &t, PersonKeys &p)
        : contents(c)
        , entry(e)
        , table(t)
        , allPersons(p)
    {
    }

    bool push(RowBatch &&batch)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return abandoned || queue.size() < kQueuedBatches; });
        if (abandoned)
            return false;
        queue.push_back(std::move(batch));
        changed.notify_all();
        return true;
    }

    // The persons found so far go to the package's set, which the loader keeps bounded.
    void handOverPersons()
    {
        if (persons.isEmpty())
            return;
        const std::lock_guard<std::mutex> lock(allPersons.mutex);
        allPersons.keys.unite(persons);
        persons.clear();
    }

    // A line kept aside; false once the package has more of them than it may.
    bool reject(RejectedLine line)
    {
        if (!line.idcard.isNull() && !line.category.isNull() && !line.idcard.isEmpty() && !line.category.isEmpty())
            persons.insert(line.idcard + '\x1f' + line.category);
        const qint64 bytes = line.line.size();
        rejected.append(std::move(line));
        // fetch_add gives the old value, so this line's own share is added before comparing. With
        // 9999 lines rejected before, 10000 > 10000 is false and the line passes; the next one
        // stops the reading. The counters span the whole package, not just this file.
        if (allPersons.rejected.fetch_add(1) + 1 > kMaxRejectedLines ||
            allPersons.rejectedBytes.fetch_add(bytes) + bytes > kMaxRejectedBytes) {
            tooManyRejected = true;
            return false;
        }
        return true;
    }

    RejectedLine rejectedLine(qint64 number, QByteArrayView line, const QString &reason) const
    {
        RejectedLine rejected{number, reason, line.toByteArray(), {}, {}};
        if (const auto idcard = settledField(line, table.rules, table.idcardColumn))
            rejected.idcard = *idcard;
        if (const auto category = settledField(line, table.rules, table.categoryColumn))
            rejected.category = *category;
        return rejected;
    }

    // Splits the lines gathered in text (their starts in starts) into one batch.
    bool flush(QByteArray &text, std::vector<std::pair<qint64, qsizetype>> &starts)
    {
        if (starts.empty())
            return true;
        RowBatch batch;
        // The fields will point into this buffer. Moving the batch later hands the buffer on
        // without copying it, so they stay valid while batch.text is neither changed nor freed.
        batch.text = std::move(text);
        batch.fields.reserve(qsizetype(starts.size()) * table.columns.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            const qsizetype from = starts[i].second;
            // A line ends where the next one starts. The lines "ab", "" and "cde" start at 0, 2
            // and 2, so the empty one runs from 2 to 2 and the last from 2 to the end at 5.
            const qsizetype to = i + 1 < starts.size() ? starts[i + 1].second : batch.text.size();
            const QByteArrayView line(batch.text.constData() + from, to - from);
            const CsvSplit split = splitCsvLine(line, table.rules);
            if (split.status != CsvSplit::Status::Ok) {
                if (!reject(rejectedLine(starts[i].first, line, split.reason)))
                    return false;
                continue;
            }
            batch.fields.append(split.fields);
            ++batch.rows;
            // The table must have both columns: an index of -1 is out of range for at().
            const CsvField &idcard = split.fields.at(table.idcardColumn);
            const CsvField &category = split.fields.at(table.categoryColumn);
            if (!idcard.isNull && !category.isNull)
                persons.insert(idcard.value.toByteArray() + '\x1f' + category.value.toByteArray());
        }
        text = QByteArray();
        text.reserve(kBatchBytes + 64 * 1024);
        starts.clear();
        handOverPersons();
        // A batch whose lines were all rejected is still queued, with rows at 0.
        return push(std::move(batch));
    }

    void run()
    {
        const QByteArray header = table.header.toUtf8();
        QByteArray text;
        text.reserve(kBatchBytes + 64 * 1024);
        std::vector<std::pair<qint64, qsizetype>> starts;
        bool headerWrong = false;
        bool stopped = false;
        CsvLineReader reader(
            [&](qint64 number, QByteArrayView line) {
                if (number == 1) {
                    headerWrong = line != header;
                    return !headerWrong;
                }
                // An offset, not a pointer, since append() may move the text.
                starts.emplace_back(number, text.size());
                text.append(line.data(), line.size());
                if ((text.size() >= kBatchBytes || starts.size() >= kBatchLines) && !flush(text, starts)) {
                    stopped = true;
                    return false;
                }
                return true;
            },
            table.maxLineBytes,
            [&](qint64 number, QByteArrayView start, qint64 length) {
                if (number == 1) {
                    headerWrong = true;
                    return false;
                }
                const QString reason = QStringLiteral("该行长 %1 字节，超过各列宽度所允许的 %2 字节，只保留前 %3 字节")
                                           .arg(length)
                                           .arg(table.maxLineBytes)
                                           .arg(start.size());
                if (reject({number, reason, start.toByteArray(), {}, {}}))
                    return true;
                stopped = true;
                return false;
            });
        QString readError;
        // finish() has to follow the last chunk, and flush() then sends the lines that did not
        // fill a batch. A failure skips the steps after it.
        const bool read =
            contents.read(entry, [&](QByteArrayView chunk) { return reader.feed(chunk); }, &readError) &&
            reader.finish() && flush(text, starts);
        if (read)
            handOverPersons();
        const std::lock_guard<std::mutex> lock(mutex);
        // The specific causes are tested first, because too many rejected lines can also set
        // stopped and would otherwise be reported as a mere abort.
        if (headerWrong)
            problem = QStringLiteral("%1：表头与文件集不符").arg(table.fileName);
        else if (tooManyRejected)
            problem = QStringLiteral("无法拆分的数据行超过 %1 行（或共超过 %2 MB），整个数据包不予导入")
                          .arg(kMaxRejectedLines)
                          .arg(kMaxRejectedBytes >> 20);
        else if (!readError.isEmpty())
            problem = QStringLiteral("%1：%2").arg(table.fileName, readError);
        else if (!read && !stopped && !abandoned)
            problem = QStringLiteral("%1：无法读取").arg(table.fileName);
        else if (!read)
            problem = QStringLiteral("%1：导入中止").arg(table.fileName);
        finished = true;
        changed.notify_all();
    }
};

TableParser::TableParser(PackageContents &contents, const QString &entry, const ReceivingTable &table,
                         PersonKeys *persons)
    : m_shared(std::make_unique<Shared>(contents, entry, table, *persons))
{
    Shared *shared = m_shared.get();
    shared->thread = std::thread([shared] {
        pthread_setname_np(pthread_self(), "xxcj-split");
        shared->run();
    });
}

TableParser::~TableParser()
{
    // A thread waiting for room in push() would block join() for good if it were not told to stop
    // first.
    abandon();
    m_shared->thread.join();
}

bool TableParser::next(RowBatch *batch)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // Queued batches are given out before the end is reported, so rows of a file that breaks off
    // later may already be with the loader; only problem() tells whether the file was complete.
    m_shared->changed.wait(lock, [&] { return !m_shared->queue.empty() || m_shared->finished; });
    if (m_shared->queue.empty())
        return false;
    *batch = std::move(m_shared->queue.front());
    m_shared->queue.pop_front();
    m_shared->changed.notify_all();
    return true;
}

void TableParser::abandon()
{
    // Reading is not interrupted: the thread sees the flag in push(), so it may first gather and
    // split one more batch.
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->abandoned = true;
    m_shared->queue.clear();
    m_shared->changed.notify_all();
}

QString TableParser::problem() const
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->problem;
}

QList<RejectedLine> TableParser::rejected() const
{
    // The parsing thread fills the list without the mutex, so this copy may be taken only once
    // finished is set.
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->rejected;
}
