#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class Store;

// The export's settings as config keeps them: the folder packages go to (导出目录) and the
// compressor (压缩程序), with their defaults, and the password of the archive (ZIP加密密码),
// stored as the caller scrambled it. Each set inserts the row or updates the one there is.
class ExportSettings {
public:
    explicit ExportSettings(Store &store)
        : m_store(store)
    {
    }

    // appDir/数据导出文件夹/, with the trailing separator.
    static QString defaultFolder(const QString &appDir);
    // The compressor when none is configured.
    static QString defaultCompressor();

    QString storedFolder() const;
    bool setFolder(const QString &folder);
    // When appDir's default folder is missing it is created and 导出目录 is pointed at it;
    // when it exists the setting is left alone, whatever it holds. A folder that cannot be
    // made is not reported: the export meets it later.
    void ensureDefaultFolder(const QString &appDir);

    QString storedCompressor() const;
    bool setCompressor(const QString &program);

    // As stored (a scrambled BLOB); null when there is none.
    QVariant storedZipPassword() const;
    bool setZipPassword(const QByteArray &scrambled);

private:
    QString value(const QString &name) const;
    bool setValue(const QString &name, const QVariant &value);

    Store &m_store;
};
