// Times a backup of an installation's store against a plain cp of the same file, and the
// quick_check that the start and every backup run.
//
//   xxcj_bench_backup <installation folder> [runs]
//
// The folder holds LocalRes.dll and deployment.ini (or the export benchmark's database,
// keyed with its bench key). Copies go to <folder>/Backup and are removed again.

#include "bench/BenchTools.h"
#include "store/Backups.h"
#include "store/DeploymentSettings.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Takes its own copy because it sorts, leaving the caller's order alone. Five values give the
// third smallest; an even count gives the upper of the two middle ones, so 4 values give index 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds for one cp into a file that does not exist yet. With sync the time also covers flushing
// that file to disk. Both removals stay outside the measured span.
double timeCp(const QString &from, const QString &to, bool sync)
{
    QFile::remove(to);
    QElapsedTimer timer;
    timer.start();
    QStringList args{from, to};
    QProcess::execute(QStringLiteral("cp"), args);
    if (sync)
        QProcess::execute(QStringLiteral("sync"), {to});
    const double elapsed = bench::seconds(timer);
    QFile::remove(to);
    return elapsed;
}

} // namespace

// First proves that the store opens, then measures each way of copying once per run, and last
// times a save made while a check runs. Exit status 2 means wrong usage and 1 a step that stopped
// the measuring; the outcome of the last part is only printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [runs]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    // Text that is no number converts to 0 and is raised to 1, so there is at least one run and
    // the medians have values.
    const int runs = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    // Stays in use only when deployment.ini cannot be loaded.
    QString key = QStringLiteral("Bench_Key_123");
    if (const auto settings = DeploymentSettings::load(folder + QStringLiteral("/deployment.ini")))
        key = settings->DatabasePassword;
    const QString store = storeFilePath(folder);
    QString error;
    {
        // The block closes this connection before the first measurement starts.
        const auto open = Store::open(store, key, Store::Mode::ReadOnly, &error);
        if (!open) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(store), qPrintable(error));
            return 1;
        }
        std::printf("persons: %s, file: %.1f MB\n",
                    qPrintable(open->SqlScalar(QStringLiteral("select count(*) from t_jbqk"))),
                    QFileInfo(store).size() / 1e6);
    }
    const QString scratch = folder + QStringLiteral("/bench-cp.tmp");
    std::vector<double> cp, cpSync, lockedCopy, backup, check;
    // Every run goes through all the variants in turn, so a slow spell of the machine is spread
    // over them instead of falling on one.
    for (int run = 0; run < runs; ++run) {
        cp.push_back(timeCp(store, scratch, false));
        cpSync.push_back(timeCp(store, scratch, true));

        QElapsedTimer timer;
        timer.start();
        {
            // For comparison: the file's bytes copied while a read transaction keeps writers out.
            const auto source = Store::open(store, key, Store::Mode::ReadOnly, &error);
            // The query is part of the locking: a plain SQLite BEGIN takes no lock until the first
            // read. A count gives at least "0", so an empty answer is taken as a failed read.
            if (!source || !source->begin() ||
                source->SqlScalar(QStringLiteral("select count(*) from sqlite_master")).isEmpty()) {
                std::fprintf(stderr, "cannot lock: %s\n", qPrintable(error));
                return 1;
            }
            QFile::remove(scratch);
            QProcess::execute(QStringLiteral("cp"), {store, scratch});
            source->commit();
        }
        // Includes opening the store and ending the transaction, not only the cp.
        lockedCopy.push_back(bench::seconds(timer));
        QFile::remove(scratch);


        timer.restart();
        const BackupResult result = writeBackup(folder, key);
        backup.push_back(bench::seconds(timer));
        if (!result.ok) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(result.error));
            return 1;
        }
        // Removed after its time is taken, so that copies do not pile up over the runs; the timer
        // restarts before the check.
        QFile::remove(result.path);

        timer.restart();
        const QString finding = checkStoreFile(store, key);
        check.push_back(bench::seconds(timer));
        if (!finding.isEmpty()) {
            std::fprintf(stderr, "quick_check: %s\n", qPrintable(finding));
            return 1;
        }
    }
    // The start check while the operator saves: one save two seconds into the check must not
    // wait longer than a plain copy of the file, and must not fail.
    double saveWait = 0;
    bool saved = false;
    double checkWithSave = 0;
    {
        std::atomic<bool> done{false};
        QElapsedTimer timer;
        timer.start();
        // The thread uses this block's locals by reference, so it must be joined before the block
        // ends.
        std::thread checker([&] {
            const BackupResult result = checkStoreByCopy(folder, key);
            if (!result.ok)
                std::fprintf(stderr, "check: %s\n", qPrintable(result.error));
            checkWithSave = bench::seconds(timer);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // Opened before the wait timer starts: the time reported is that of the two statements
        // alone.
        const auto writer = Store::open(store, key, Store::Mode::ReadWrite, &error);
        QElapsedTimer wait;
        wait.start();
        // The row is inserted and deleted again, which makes two real writes and leaves no bench
        // entry in config. A failed open or insert skips what follows it.
        saved = writer &&
                writer->ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('bench', '1')")) &&
                writer->ExecSql(QStringLiteral("delete from config where ConfigName='bench'"));
        saveWait = bench::seconds(wait);
        // checkWithSave is written by the thread and may be read only after this join.
        checker.join();
    }

    const double base = median(cp);
    std::printf("median of %d runs (seconds)\n", runs);
    std::printf("  cp                      %7.3f\n", base);
    std::printf("  cp + sync               %7.3f\n", median(cpSync));
    std::printf("  cp under a read lock    %7.3f\n", median(lockedCopy));
    // With a cp median of 0.20 s and a backup median of 0.30 s this prints 1.50 x cp, just on the
    // target. A zero base prints 0 instead of dividing by it.
    std::printf("  backup (copy+proof)     %7.3f  = %.2f x cp (target <= 1.5)\n", median(backup),
                base > 0 ? median(backup) / base : 0);
    std::printf("  quick_check of the store%7.3f\n", median(check));
    std::printf("  start check by copy, one save during it: %.3f s; the save %s after %.3f s\n", checkWithSave,
                saved ? "succeeded" : "FAILED", saveWait);
    return 0;
}
