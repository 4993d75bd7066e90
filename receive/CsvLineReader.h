#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Cuts a file that arrives in pieces into its lines. Lines end with CR LF, the last one with
// the end of the file; a carriage return alone stays inside its line (the writer keeps them
// in texts). Each line is handed over without its CR LF, numbered from 1.
class CsvLineReader {
public:
    using LineSink = std::function<bool(qint64 number, QByteArrayView line)>;

    explicit CsvLineReader(LineSink sink) : m_sink(std::move(sink)) {}

    // false as soon as the sink returns false.
    bool feed(QByteArrayView chunk);
    // Hands over the last line (an empty file has none).
    bool finish();

private:
    LineSink m_sink;
    QByteArray m_pending;
    qsizetype m_scanned = 0; // bytes of m_pending already searched for a line end
    qint64 m_number = 0;
    bool m_any = false;
};
