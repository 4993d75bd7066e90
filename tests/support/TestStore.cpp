/*
 * Makes the folder, the keyed store and its tables, giving null if either of the last fails.
 */
#include "tests/support/TestStore.h"

#include "store/Schema.h"

#include <QDir>

std::unique_ptr<Store> makeTestStore(const QString &dir, const QString &key)
{
    QDir().mkpath(dir);
    auto store = Store::create(QDir(dir).filePath(QStringLiteral("LocalRes.dll")), key);
    if (!store || !createSchema(*store))
        return nullptr;
    return store;
}
