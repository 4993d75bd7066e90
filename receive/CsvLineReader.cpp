#include "receive/CsvLineReader.h"

bool CsvLineReader::hand(QByteArrayView line)
{
    ++m_number;
    if (m_maxLine >= 0 && line.size() > m_maxLine && m_overlong)
        return m_overlong(m_number, line.first(std::min(line.size(), kKeptBytes)), line.size());
    return m_sink(m_number, line);
}

// Passes over the rest of an overlong line up to its CR LF; *used is what of chunk it took.
bool CsvLineReader::skip(QByteArrayView chunk, qsizetype *used)
{
    qsizetype at = 0;
    if (m_carriageReturn && chunk.front() == '\n') {
        m_skipping = false;
        *used = 1;
        return m_overlong(++m_number, m_kept, m_length - 1);
    }
    for (;;) {
        const qsizetype lf = chunk.sliced(at).indexOf('\n');
        if (lf < 0)
            break;
        const qsizetype end = at + lf;
        if (end > 0 && chunk.at(end - 1) == '\r') {
            m_length += end - 1;
            m_skipping = false;
            *used = end + 1;
            return m_overlong(++m_number, m_kept, m_length);
        }
        at = end + 1;
    }
    m_length += chunk.size();
    m_carriageReturn = chunk.back() == '\r';
    *used = chunk.size();
    return true;
}

bool CsvLineReader::feed(QByteArrayView chunk)
{
    if (chunk.isEmpty())
        return true;
    m_any = true;
    if (m_skipping) {
        qsizetype used = 0;
        if (!skip(chunk, &used))
            return false;
        chunk = chunk.sliced(used);
        if (m_skipping || chunk.isEmpty())
            return true;
    }
    m_pending.append(chunk.data(), chunk.size());
    const char *data = m_pending.constData();
    const qsizetype size = m_pending.size();
    qsizetype start = 0;
    for (qsizetype at = m_scanned;;) {
        const qsizetype lf = QByteArrayView(data + at, size - at).indexOf('\n');
        if (lf < 0)
            break;
        const qsizetype end = at + lf;
        at = end + 1;
        // A line feed without its carriage return is no line end of the writer's; it stays
        // in the line, which the splitter then refuses.
        if (end == 0 || data[end - 1] != '\r')
            continue;
        if (!hand(QByteArrayView(data + start, end - 1 - start)))
            return false;
        start = at;
    }
    m_pending.remove(0, start);
    m_scanned = m_pending.size();
    if (m_maxLine >= 0 && m_overlong && m_pending.size() > m_maxLine + 1) {
        // The carriage return at the very end may still end the line: it stays counted.
        m_skipping = true;
        m_kept = m_pending.left(kKeptBytes);
        m_length = m_pending.size();
        m_carriageReturn = m_pending.endsWith('\r');
        m_pending.clear();
        m_scanned = 0;
    }
    return true;
}

bool CsvLineReader::finish()
{
    if (!m_any)
        return true;
    bool ok = true;
    if (m_skipping)
        ok = m_overlong(++m_number, m_kept, m_length);
    else
        ok = hand(m_pending);
    m_pending.clear();
    m_scanned = 0;
    m_any = false;
    m_skipping = false;
    return ok;
}
