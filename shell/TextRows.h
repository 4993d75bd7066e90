#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class Statement;

// The rows of a statement's text columns, held as one UTF-8 buffer and decoded only when a
// cell is shown: a list of many thousand persons costs a few bytes per field and needs no
// allocation per cell. A null value reads as empty text.
class TextRows {
public:
    // Steps statement to its end and keeps every row; false with the statement's error.
    bool read(Statement &statement, QString *error = nullptr);
    void clear();

    int rowCount() const { return m_columns ? int(m_ends.size() / size_t(m_columns)) : 0; }
    int columnCount() const { return m_columns; }
    QString text(int row, int column) const;
    qint64 integer(int row, int column) const;

private:
    int m_columns = 0;
    QByteArray m_bytes;
    std::vector<quint32> m_ends; // end of each cell in m_bytes, row after row
};
