// Builds a delivered LocalRes.dll: the keyed database with every table and the seed lists.
// Usage: xxcj_builddb <LocalRes.dll path> <deployment.ini path> <data folder>

#include "store/DeploymentSettings.h"
#include "store/Schema.h"
#include "store/SeedData.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

int fail(const QString &message)
{
    QTextStream(stderr) << "xxcj_builddb: " << message << Qt::endl;
    return 1;
}

bool insertSeeds(Store &store, const QList<DictionaryEntry> &dictionary, const QList<CityRow> &cities)
{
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: xxcj_builddb <LocalRes.dll path> <deployment.ini path> <data folder>"));
    const QString dbPath = args.at(1);
    const QString iniPath = args.at(2);
    const QDir dataDir(args.at(3));

    // The file is the operator's data once delivered: never replace it.
    const QFileInfo target(dbPath);
    if (target.exists() || target.isSymLink())
        return fail(QStringLiteral("%1 already exists; nothing was changed").arg(dbPath));

    QString error;
    const auto settings = DeploymentSettings::load(iniPath, &error);
    if (!settings)
        return fail(error);
    // Read the seed lists before creating anything, so a bad list leaves no file behind.
    const auto dictionary = loadDictionarySeed(dataDir.filePath(QStringLiteral("dictionary.txt")), &error);
    if (!dictionary)
        return fail(error);
    const auto cities = loadCitySeed(dataDir.filePath(QStringLiteral("city.txt")), &error);
    if (!cities)
        return fail(error);

    auto store = Store::create(dbPath, settings->DatabasePassword, &error);
    if (!store)
        return fail(error);
    bool ok = createSchema(*store, &error);
    if (ok && !insertSeeds(*store, *dictionary, *cities)) {
        error = store->lastError();
        ok = false;
    }
    store.reset();
    if (!ok) {
        QFile::remove(dbPath);
        QFile::remove(dbPath + QStringLiteral("-journal"));
        return fail(QStringLiteral("cannot build %1: %2").arg(dbPath, error));
    }
    QTextStream(stdout) << "xxcj_builddb: built " << dbPath << " (" << dictionary->size() << " dictionary entries, "
                        << cities->size() << " cities)" << Qt::endl;
    return 0;
}
