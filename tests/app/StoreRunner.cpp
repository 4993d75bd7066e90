// A child process for the start-up fault tests: does one kind of store work over and over until
// it is killed, as the program would be in the middle of it.
//
//   store_runner backup <AppDir> <key>        writes proven backups
//   store_runner restore <AppDir> <backup>    restores the backup (the store kept first)
//   store_runner lock <AppDir>                holds the installation's exclusive lock, as a restore does
// Each prints "ready" once it has begun, and "done" after each round.

#include "app/StoreRestore.h"
#include "store/Backups.h"
#include "store/InstallationLock.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args.at(1);
    const QString appDir = args.at(2);
    if (mode == QLatin1String("lock")) {
        const auto lock = InstallationLock::acquire(appDir, InstallationLock::Kind::Exclusive);
        if (!lock)
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    if (args.size() < 4)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (mode == QLatin1String("backup")) {
            const BackupResult result = writeBackup(appDir, args.at(3));
            if (!result.ok) {
                std::fprintf(stderr, "%s\n", qPrintable(result.error));
                return 1;
            }
        } else if (mode == QLatin1String("restore")) {
            QString message;
            if (!restoreStore(appDir, args.at(3), true, &message)) {
                std::fprintf(stderr, "%s\n", qPrintable(message));
                return 1;
            }
        } else {
            return 2;
        }
        std::printf("done\n");
        std::fflush(stdout);
    }
}
