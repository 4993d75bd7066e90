#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class Store;

// The size of a photo scaled by one factor to fit 240 x 320 and touch one of the limits,
// each side rounded half to even. An empty size for an empty source.
QSize resizePhotoSize(QSize source);

// Loads the JPEG at path and gives it scaled to resizePhotoSize, encoded as JPEG with
// quality 100. Empty with error set when the file cannot be read as a JPEG.
QByteArray ResizePhoto(const QString &path, QString *error = nullptr);

struct PhotoExportResult {
    bool ok = true;
    int written = 0;
    QString error; // the first failure: an unreadable JPEG or a target that cannot be written
};

// Writes the photos of "select IDCARD, RCLX, ZPWJ from t_jbqk " + personFilter +
// " and length(ZPWJ)>1 " into packageFolder/PIC as <RCLX>_<IDCARD><extension of ZPWJ>,
// owner-only. A missing source or an empty RCLX is skipped; a name that would not be a
// plain file name inside PIC is skipped with a log line. Stops at the first failure.
// threads > 1 scales several photos at once; files and messages keep the row order.
// With appDir given, a stored path that no longer exists is looked up in appDir/Photo by its
// file name (an installation copied from elsewhere).
PhotoExportResult ExportPhotos(Store &store, const QString &personFilter, const QString &packageFolder,
                               const std::function<void(const QString &)> &log = {}, int threads = 1,
                               const QString &appDir = {});
