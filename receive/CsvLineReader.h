#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Cuts a file that arrives in pieces into its lines. Lines end with CR LF, the last one with
// the end of the file; a carriage return alone stays inside its line (the writer keeps them
// in texts). Each line is handed over without its CR LF, numbered from 1.
//
// A line longer than maxLine bytes is never held whole: its first bytes go to the overlong
// sink with the line's full length once its end has come, so memory stays bounded whatever
// the file holds.
class CsvLineReader {
public:
    using LineSink = std::function<bool(qint64 number, QByteArrayView line)>;
    using OverlongSink = std::function<bool(qint64 number, QByteArrayView start, qint64 length)>;

    // Bytes of an overlong line that are kept for the record.
    static constexpr qsizetype kKeptBytes = 4096;

    explicit CsvLineReader(LineSink sink, qint64 maxLine = -1, OverlongSink overlong = {})
        : m_sink(std::move(sink))
        , m_maxLine(maxLine)
        , m_overlong(std::move(overlong))
    {
    }

    // false as soon as a sink returns false.
    bool feed(QByteArrayView chunk);
    // Hands over the last line (an empty file has none).
    bool finish();

private:
    bool hand(QByteArrayView line);
    bool skip(QByteArrayView chunk, qsizetype *used);

    LineSink m_sink;
    qint64 m_maxLine;
    OverlongSink m_overlong;
    QByteArray m_pending;
    qsizetype m_scanned = 0; // bytes of m_pending already searched for a line end
    qint64 m_number = 0;
    bool m_any = false;
    // While an overlong line is skipped: its first bytes, its length so far, and whether the
    // last byte seen was a carriage return (its line feed may start the next piece).
    bool m_skipping = false;
    QByteArray m_kept;
    qint64 m_length = 0;
    bool m_carriageReturn = false;
};
