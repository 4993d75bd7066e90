/*
 * Builds a new keyed database file and fills it in a fixed order: target check, seed lists, file
 * creation, schema, then seed rows. Up to the creation a failure just returns, as nothing has been
 * written; after it, a failure closes the store and deletes what was made. The caller receives the
 * open store only when every step succeeded.
 */
#include "store/DeliveredStore.h"

#include "store/Schema.h"
#include "store/SeedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool insertSeeds(Store &store, const QList<DictionaryEntry> &dictionary, const QList<CityRow> &cities)
{
    // One transaction spans the three lists. An early return skips the commit, and the caller then
    // deletes the file, so a half-filled store is not handed out.
    Transaction transaction(store);
    if (!transaction.isActive())
        return false;
    for (const DictionaryEntry &entry : dictionary) {
        if (!store.ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (?, ?, ?)"),
                           {entry.ID, entry.NAME, entry.Type}))
            return false;
    }
    // The dictionary editor offers a type beyond its built-in list only through such a row.
    for (const QString &type : extraDictionaryTypes(dictionary)) {
        if (!store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('数据字典', ?)"),
                           {type}))
            return false;
    }
    for (const CityRow &city : cities) {
        if (!store.ExecSql(QStringLiteral("insert into city (ProvinceName, CityName) values (?, ?)"),
                           {city.ProvinceName, city.CityName}))
            return false;
    }
    return transaction.commit();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

std::unique_ptr<Store> createDeliveredStore(const QString &dbPath, const DeploymentSettings &settings,
                                            const QString &dataDir, QString *error)
{
    // The file is the operator's data once delivered: never replace it.
    const QFileInfo target(dbPath);
    // exists() follows links and is false for a dangling one, so the link itself is tested as
    // well.
    if (target.exists() || target.isSymLink()) {
        setError(error, QStringLiteral("%1 already exists; nothing was changed").arg(dbPath));
        return nullptr;
    }
    // Read the seed lists before creating anything, so a bad list leaves no file behind.
    const QDir data(dataDir);
    const auto dictionary = loadDictionarySeed(data.filePath(QStringLiteral("dictionary.txt")), error);
    if (!dictionary)
        return nullptr;
    const auto cities = loadCitySeed(data.filePath(QStringLiteral("city.txt")), error);
    if (!cities)
        return nullptr;

    auto store = Store::create(dbPath, settings.DatabasePassword, error);
    if (!store)
        return nullptr;
    QString failure;
    bool ok = createSchema(*store, &failure);
    if (ok && !insertSeeds(*store, *dictionary, *cities)) {
        // The message has to be taken here, while the store that holds it still exists; it is
        // reset below.
        failure = store->lastError();
        ok = false;
    }
    if (!ok) {
        // The connection is closed before its file and journal are removed, so nothing still has
        // them open.
        store.reset();
        QFile::remove(dbPath);
        QFile::remove(dbPath + QStringLiteral("-journal"));
        setError(error, QStringLiteral("cannot build %1: %2").arg(dbPath, failure));
        return nullptr;
    }
    return store;
}
