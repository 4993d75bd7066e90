/*
 * Reads and writes three rows of the config table, each found by a fixed ConfigName. Getters and
 * setters go through value() and setValue(), except that the archive password has its own query
 * because its type must survive the read. Nothing is cached here, so every call reaches the store.
 */
#include "store/ExportSettings.h"

#include "store/Store.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFolder = QStringLiteral("导出目录");
const QString kCompressor = QStringLiteral("压缩程序");
const QString kZipPassword = QStringLiteral("ZIP加密密码");

} // namespace

QString ExportSettings::defaultFolder(const QString &appDir)
{
    return appDir + QStringLiteral("/数据导出文件夹/");
}

QString ExportSettings::defaultCompressor()
{
    return QStringLiteral("7za");
}

QString ExportSettings::storedFolder() const
{
    return value(kFolder);
}

bool ExportSettings::setFolder(const QString &folder)
{
    return setValue(kFolder, folder);
}

void ExportSettings::ensureDefaultFolder(const QString &appDir)
{
    const QString folder = defaultFolder(appDir);
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(folder);
    setFolder(folder);
}

QString ExportSettings::storedCompressor() const
{
    return value(kCompressor);
}

bool ExportSettings::setCompressor(const QString &program)
{
    return setValue(kCompressor, program);
}

QVariant ExportSettings::storedZipPassword() const
{
    // Bypasses value(), whose QString would force the stored BLOB through a text conversion. A
    // failed query and a missing row both come back as a null QVariant.
    const auto rows =
        m_store.query(QStringLiteral("select ConfigValue from config where ConfigName=?"), {kZipPassword});
    return rows && !rows->rows.isEmpty() ? rows->rows.first().value(0) : QVariant();
}

bool ExportSettings::setZipPassword(const QByteArray &scrambled)
{
    return setValue(kZipPassword, scrambled);
}

QString ExportSettings::value(const QString &name) const
{
    return m_store.SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName=?"), {name});
}

bool ExportSettings::setValue(const QString &name, const QVariant &value)
{
    // The lookup first keeps one row per name. The bound values follow the placeholders, so the
    // update takes value then name and the insert name then value.
    if (m_store.SqlExists(QStringLiteral("select 1 from config where ConfigName=?"), {name}))
        return m_store.ExecSql(QStringLiteral("update config set ConfigValue=? where ConfigName=?"), {value, name});
    return m_store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values (?, ?)"), {name, value});
}
