#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What an export wrote into its package folder: the proof expects exactly this in the archive.
struct PackageManifest {
    QMap<QString, qint64> csvRows; // "XX8.csv" -> data rows the CSV writer reported
    QStringList photos;            // file names in PIC/
    // Set instead of photos when read back from the store (see toStoredText).
    int photoCount = -1;
    QByteArray photoDigest;

    // Compact text for the store: the row counts, and the photos as count and SHA-256 of
    // their sorted names, so a package of 100,000 photos needs no 100,000 names on record.
    QString toStoredText() const;
    static std::optional<PackageManifest> fromStoredText(const QString &text);
};

// The digest toStoredText records for a list of photo names.
QByteArray photoNamesDigest(QStringList names);

struct PackageProofOptions {
    // When given the archive must hold exactly these files (plus its folder entries) and
    // every CSV exactly its row count; otherwise any files of the file set and any photos.
    const PackageManifest *expected = nullptr;
    int threads = 1;
};

struct PackageFileReport {
    QString fileName; // "XX8.csv"
    QString title;    // of the file set, empty for a name outside it
    qint64 size = 0;
    qint64 rows = 0;
};

struct PackagePhotoReport {
    QString fileName;
    qint64 size = 0;
};

struct PackageReport {
    qint64 packageSize = 0;
    qint64 archiveSize = 0;
    QList<PackageFileReport> files;   // CSV files of DATA/, in the order of the file set
    QList<PackagePhotoReport> photos; // in archive order
    QStringList problems;             // any problem means the package is not proven
    bool ok() const { return problems.isEmpty(); }
};

// Proves the package at hePath under key (the bytes of PackageKey): its length and padding,
// its ZIP structure, the CRC-32 and size of every entry (read through libzip, decrypted on
// the fly, nothing plain on disk), the entry list (DATA/ CSV files of the file set, PIC/
// photos, OTHER/), each CSV's header against the file set and its line count. Entries are
// read on options.threads threads. No widget, no database: usable from any thread.
PackageReport provePackage(const QString &hePath, const QByteArray &key, const PackageProofOptions &options = {});

// The same proof over the compressor's plain archive before it is encrypted; the export proves
// it while the package is written, and the package itself by reading it back (see PackageSealer.h).
PackageReport proveArchive(const QString &zipPath, const PackageProofOptions &options = {});
