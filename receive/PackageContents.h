#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// The entries of a proven package as the loader reads them ("DATA/XX8.csv", "PIC/3_<id>.jpg").
class PackageContents {
public:
    using Sink = std::function<bool(QByteArrayView chunk)>;

    virtual ~PackageContents() = default;
    virtual QStringList entryNames() const = 0;
    // Hands the entry's bytes to sink in pieces, in order. false with *error set when the entry
    // cannot be read; false without an error when sink returned false.
    virtual bool read(const QString &entry, const Sink &sink, QString *error) = 0;
    // The bytes read() would hand over at once when the entry has been read ahead to its end
    // (so that reading it will not wait); -1 while it has not (or it is no entry to read).
    virtual qint64 readAhead(const QString &entry) const = 0;
};
