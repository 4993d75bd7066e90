// Builds a delivered LocalRes.dll: the keyed database with every table and the seed lists.
// Usage: xxcj_builddb <LocalRes.dll path> <deployment.ini path> <data folder>

#include "store/DeliveredStore.h"
#include "store/DeploymentSettings.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Returns the exit status, so main can report and leave in one statement.
int fail(const QString &message)
{
    QTextStream(stderr) << "xxcj_builddb: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as the first argument, so four entries mean three given by the
    // user.
    if (args.size() != 4)
        return fail(QStringLiteral("usage: xxcj_builddb <LocalRes.dll path> <deployment.ini path> <data folder>"));
    const QString dbPath = args.at(1);
    const QString iniPath = args.at(2);
    const QDir dataDir(args.at(3));

    QString error;
    const auto settings = DeploymentSettings::load(iniPath, &error);
    if (!settings)
        return fail(error);
    // The same error string serves both steps, since a failure of the first has already ended the
    // program.
    auto store = createDeliveredStore(dbPath, *settings, dataDir.path(), &error);
    if (!store)
        return fail(error);
    // Both counts are read from the finished database, so they must be taken while the store is
    // still open.
    const QString dictionaryCount = store->SqlScalar(QStringLiteral("select count(*) from jcxx"));
    const QString cityCount = store->SqlScalar(QStringLiteral("select count(*) from city"));
    // Closes the database before success is announced.
    store.reset();
    QTextStream(stdout) << "xxcj_builddb: built " << dbPath << " (" << dictionaryCount << " dictionary entries, " << cityCount
                        << " cities)" << Qt::endl;
    return 0;
}
