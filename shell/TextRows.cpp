/*
 * Flattens a statement's result into one byte buffer plus a running end offset per cell. A later
 * lookup finds a cell by its row-major index and decodes only the bytes between two neighbouring
 * offsets.
 */
#include "shell/TextRows.h"

#include "store/Store.h"

bool TextRows::read(Statement &statement, QString *error)
{
    clear();
    m_columns = statement.columnCount();
    Statement::Step step;
    while ((step = statement.step()) == Statement::Step::Row) {
        for (int c = 0; c < m_columns; ++c) {
            m_bytes.append(statement.utf8(c));
            m_ends.push_back(quint32(m_bytes.size()));
        }
    }
    if (step == Statement::Step::Error) {
        if (error)
            *error = statement.errorMessage();
        // Rows read before the error are dropped too, so a failed read leaves no partial list.
        clear();
        return false;
    }
    m_bytes.squeeze();
    m_ends.shrink_to_fit();
    return true;
}

void TextRows::clear()
{
    m_columns = 0;
    m_bytes.clear();
    m_ends.clear();
    m_ends.shrink_to_fit();
}

QString TextRows::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    // With 3 columns, row 2 column 1 is cell 7: its bytes run from m_ends[6] to m_ends[7].
    const size_t cell = size_t(row) * size_t(m_columns) + size_t(column);
    const quint32 begin = cell == 0 ? 0 : m_ends[cell - 1];
    return QString::fromUtf8(m_bytes.constData() + begin, qsizetype(m_ends[cell] - begin));
}

qint64 TextRows::integer(int row, int column) const
{
    return text(row, column).toLongLong();
}
