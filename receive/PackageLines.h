#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What a load would make of a package's lines and photos, found by the loader's own reading
// and splitting without a database: a package that verifies is one that loads.
struct PackageLines {
    QStringList problems;       // each one makes the load refuse the package
    QStringList warnings;       // the lines the load keeps in rejected_lines
    QMap<QString, qint64> rows; // file name -> rows the load writes
    // file name -> category code (RCLX) -> rows the load writes; "?" counts the lines it keeps
    // aside, so that the categories of a file add up to its lines.
    QMap<QString, QMap<QString, qint64>> rowsPerCategory;
};

// photos: the photos' entry names ("PIC/x.jpg") with their sizes, as the proof lists them.
PackageLines readPackageLines(const QString &hePath, const QByteArray &key, const QMap<QString, qint64> &photos,
                              int threads);

// Why a photo of this size is refused, or empty.
QString photoSizeProblem(const QString &entry, qint64 size);
