#pragma once

#include "bench/BenchTools.h"
#include "export/package/PackageReader.h"
#include "receive/PackageLoader.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

// What both receiving benchmarks do with a package.
namespace bench {

// The package's CSV files of the file set, written plain into folder/DATA for the tools (not
// part of any timing); their file names, or empty with *problem set.
inline QStringList extractCsvFiles(const QString &package, const QByteArray &key, const QString &folder,
                                   QString *problem)
{
    std::unique_ptr<PackageReader> reader = PackageReader::open(package, key, problem, false);
    if (!reader)
        return {};
    QDir().mkpath(folder + QStringLiteral("/DATA"));
    QStringList files;
    for (int i = 0; i < reader->entries().size(); ++i) {
        const QString name = reader->entries().at(i).name;
        if (!name.startsWith(QLatin1String("DATA/")) || !receivingTable(name.mid(5)))
            continue;
        QFile out(folder + QLatin1Char('/') + name);
        if (!out.open(QIODevice::WriteOnly) ||
            !reader->read(
                i, [&](QByteArrayView chunk) { return out.write(chunk.data(), chunk.size()) == chunk.size(); },
                problem)) {
            *problem = name + QStringLiteral(": ") + *problem;
            return {};
        }
        files << name.mid(5);
    }
    return files;
}

// Ours: open (or make) the database, its schema, the proof and the load, all timed; -1 on failure.
inline double loadOurs(const QString &target, const QString &package, const QByteArray &key, const QString &sender,
                       qint64 *rows)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<ReceivingTarget> db = ReceivingTarget::open(target, &error);
    if (!db || !db->prepareSchema()) {
        std::fprintf(stderr, "%s\n", qPrintable(db ? db->lastError() : error));
        return -1;
    }
    const LoadOutcome outcome = loadPackage(*db, package, key, sender);
    if (outcome.status != LoadOutcome::Status::Loaded) {
        std::fprintf(stderr, "load: %s %s\n", qPrintable(outcome.reason), qPrintable(outcome.problems.join(u' ')));
        return -1;
    }
    *rows = outcome.rows;
    return seconds(timer);
}

inline void printRatio(const char *target, double ours, const char *toolName, double tool)
{
    std::printf("%-11s ours %8.2f s   %-16s %8.2f s   ratio %.2f\n", target, ours, toolName, tool,
                tool > 0 ? ours / tool : 0.0);
}

} // namespace bench
