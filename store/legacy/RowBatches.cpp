/*
 * Packs the values of many rows end to end in one buffer and passes such batches between threads
 * through a bounded queue, where one condition variable wakes both sides.
 */
#include "store/legacy/RowBatches.h"

void RowBatch::append(const AccessRow &row)
{
    ++m_rows;
    for (int i = 0; i < m_columns; ++i) {
        const bool null = row.isNull(i);
        if (!null)
            m_bytes.append(row.value(i));
        m_ends.push_back(m_bytes.size());
        m_nulls.push_back(null);
    }
}

QByteArrayView RowBatch::Row::value(int i) const
{
    const qsizetype at = m_first + i;
    // A value starts where the one before it ended: with ends 3, 3 and 8, value 2 is bytes 3 to 7.
    const qsizetype start = at == 0 ? 0 : m_batch.m_ends[size_t(at - 1)];
    return QByteArrayView(m_batch.m_bytes.constData() + start, m_batch.m_ends[size_t(at)] - start);
}

bool BatchQueue::push(BatchItem item)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_items.size() < m_capacity; });
    if (m_closed)
        return false;
    m_items.push_back(std::move(item));
    m_changed.notify_all();
    return true;
}

std::optional<BatchItem> BatchQueue::pop()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || !m_items.empty(); });
    if (m_items.empty())
        return std::nullopt;
    BatchItem item = std::move(m_items.front());
    m_items.pop_front();
    m_changed.notify_all();
    return item;
}

void BatchQueue::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Waiting batches are dropped, so pop returns nullopt at once after a close.
    m_items.clear();
    m_changed.notify_all();
}
