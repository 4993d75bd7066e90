/*
 * Fits absolute paths that may come from a moved or Windows installation to the present one, by
 * comparing text first and then asking the file system.
 */
#include "store/InstallationPaths.h"

#include "store/FileHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withForwardSlashes(const QString &path)
{
    QString text = path.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

} // namespace

QString installationPhotoFolder(const QString &appDir)
{
    return appDir + QStringLiteral("/Photo");
}

QString resolvePhotoPath(const QString &appDir, const QString &stored)
{
    if (stored.trimmed().isEmpty() || QFileInfo(stored).isFile())
        return stored;
    const QString path = withForwardSlashes(stored);
    // For "D:\old\Photo\a.jpg" this gives "a.jpg", which is then looked for under appDir/Photo.
    // Text ending in a slash gives an empty name and is returned unchanged.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPlainFileName(name))
        return stored;
    const QString local = installationPhotoFolder(appDir) + QLatin1Char('/') + name;
    return QFileInfo(local).isFile() ? local : stored;
}

bool isOtherInstallationsExportFolder(const QString &appDir, const QString &folder)
{
    // cleanPath drops the trailing slash, without which fileName() would be empty and the default
    // folder would not be recognised.
    QString path = QDir::cleanPath(withForwardSlashes(folder));
    if (path.isEmpty() || QFileInfo(path).fileName() != QStringLiteral("数据导出文件夹"))
        return false;
    const QString parent = QFileInfo(path).path();
    if (QDir::cleanPath(parent) == QDir::cleanPath(appDir))
        return false;
    if (!QFileInfo(parent).isDir())
        return true;
    // Canonical paths also match when the same folder is reached through a symbolic link.
    if (QFileInfo(parent).canonicalFilePath() == QFileInfo(appDir).canonicalFilePath())
        return false;
    // A folder of that name that an office chose elsewhere is left alone.
    return QFileInfo(parent + QStringLiteral("/LocalRes.dll")).isFile();
}
