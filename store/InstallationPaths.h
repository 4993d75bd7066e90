#pragma once

#include <QString>

// Offices copy the whole installation folder to another place or computer; values stored as
// absolute paths then still name the old folder. They are kept as stored (peers read them)
// and resolved against this installation when used.

// AppDir/Photo.
QString installationPhotoFolder(const QString &appDir);

// A stored photo path that names an existing file, as it is; otherwise the file of the same
// name in this installation's Photo folder when there is one; otherwise the stored text.
// Paths written on Windows ("\") are read too.
QString resolvePhotoPath(const QString &appDir, const QString &stored);

// true when folder is the default export folder ("数据导出文件夹") of an installation other
// than appDir: its parent is gone or holds a store of its own.
bool isOtherInstallationsExportFolder(const QString &appDir, const QString &folder);
