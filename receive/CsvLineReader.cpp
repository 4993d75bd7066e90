#include "receive/CsvLineReader.h"

bool CsvLineReader::feed(QByteArrayView chunk)
{
    if (chunk.isEmpty())
        return true;
    m_any = true;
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
        if (!m_sink(++m_number, QByteArrayView(data + start, end - 1 - start)))
            return false;
        start = at;
    }
    m_pending.remove(0, start);
    m_scanned = m_pending.size();
    return true;
}

bool CsvLineReader::finish()
{
    if (!m_any)
        return true;
    const bool ok = m_sink(++m_number, m_pending);
    m_pending.clear();
    m_scanned = 0;
    m_any = false;
    return ok;
}
