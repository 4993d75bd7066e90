#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Read access to an export package (<stamp>.he): the DES-ECB ciphertext of a ZIP archive
// followed by 0 to 7 zero bytes of padding. The package is decrypted block by block as libzip
// asks for bytes, so nothing plain is ever written anywhere. One reader serves one thread;
// open one per thread to read entries in parallel.
class PackageReader {
public:
    struct Entry {
        QString name;    // as stored, "/" separated; folders end with "/"
        qint64 size = 0; // uncompressed, from the central directory
        qint64 compressedSize = 0;
        quint32 crc = 0;
        bool isFolder() const { return name.endsWith(QLatin1Char('/')); }
    };

    // Checks the framing (length a multiple of 8, an end record within the trailing zero
    // padding) and reads the central directory. thorough also compares every local header
    // with its directory entry. nullptr with *problem set (one line, for the operator) when
    // the file cannot be read, the key does not fit or the archive is damaged.
    static std::unique_ptr<PackageReader> open(const QString &hePath, const QByteArray &key, QString *problem,
                                               bool thorough = true);
    // The same over the compressor's plain archive, before it is encrypted: no padding, the
    // end record at the end of the file.
    static std::unique_ptr<PackageReader> openArchive(const QString &zipPath, QString *problem, bool thorough = true);
    ~PackageReader();

    qint64 packageSize() const;
    qint64 archiveSize() const; // the archive without its padding
    const QList<Entry> &entries() const;

    // Streams entry index to sink in chunks; false from sink stops. libzip checks the CRC-32
    // and the size once the entry has been read to its end. false with *problem set when
    // the entry cannot be read whole and intact.
    bool read(int index, const std::function<bool(QByteArrayView)> &sink, QString *problem);
    // The whole entry in memory, for small entries; empty with *problem set on failure.
    QByteArray readAll(int index, QString *problem);

    struct Source;

private:
    PackageReader();
    static std::unique_ptr<PackageReader> openSource(const QString &path, const QByteArray &key, bool plain,
                                                     QString *problem, bool thorough);
    std::unique_ptr<Source> m_source;
    struct zip *m_zip = nullptr;
    QList<Entry> m_entries;
};
