#pragma once

#include "store/legacy/AccessFile.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// Rows read on one thread and written on another, so that reading the Access file and writing
// the store overlap: the values of a few thousand rows packed into one buffer, handed over
// through a short queue.
class RowBatch {
public:
    explicit RowBatch(int columns = 0)
        : m_columns(columns)
    {
    }

    void append(const AccessRow &row);
    qsizetype rowCount() const { return m_columns ? qsizetype(m_ends.size()) / m_columns : m_rows; }
    qsizetype byteCount() const { return m_bytes.size(); }

    class Row : public AccessRow {
    public:
        Row(const RowBatch &batch, qsizetype row)
            : m_batch(batch)
            , m_first(row * batch.m_columns)
        {
        }
        bool isNull(int i) const override { return m_batch.m_nulls[size_t(m_first + i)]; }
        QByteArrayView value(int i) const override;

    private:
        const RowBatch &m_batch;
        qsizetype m_first;
    };
    Row row(qsizetype r) const { return Row(*this, r); }

private:
    int m_columns;
    qsizetype m_rows = 0; // rows without columns count too
    QByteArray m_bytes;
    std::vector<qsizetype> m_ends; // where each value ends in m_bytes
    std::vector<bool> m_nulls;
};

// One table's rows in order, then its end: how many rows the reader read and whether it
// read them all.
struct BatchItem {
    int table = 0;
    RowBatch batch;
    bool end = false;
    bool readOk = true;
    qint64 rowsRead = 0;
    QString error;
};

class BatchQueue {
public:
    explicit BatchQueue(size_t capacity)
        : m_capacity(capacity)
    {
    }
    // Waits while the queue is full; false once it is closed.
    bool push(BatchItem item);
    // Waits while the queue is empty; nullopt once it is closed.
    std::optional<BatchItem> pop();
    // Ends the hand-over from either side: waiting calls return.
    void close();

private:
    size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<BatchItem> m_items;
    bool m_closed = false;
};
