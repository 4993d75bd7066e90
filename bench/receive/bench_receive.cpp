// Loads one package into both receiving databases and times it beside the standard tools
// loading the same CSV files into the same tables on the same database engine.
//
//   xxcj_bench_receive PACKAGE.he [KEY] [postgresql://URL]
//
// KEY defaults to the export benchmark's package key. Without a URL a private PostgreSQL server
// is started in a temporary folder (as the tests do). SQLite: ours against the sqlite3 shell's
// .import (into tables it makes from the header lines); PostgreSQL: ours against psql's \copy
// (CSV format, into the loader's own tables in a second database). Each PostgreSQL load starts
// from a checkpoint.
#include "bench/receive/BenchPackage.h"
#include "export/package/FileSet.h"
#include "export/package/PackageReader.h"
#include "receive/PackageLoader.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "store/Schema.h"
#include "tests/receive/support/TestPostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using bench::loadOurs;
using bench::peakMegabytes;
using bench::runTool;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s PACKAGE.he [KEY] [postgresql://URL]\n", argv[0]);
        return 2;
    }
    const QString package = QDir(args.at(1)).absolutePath();
    const QByteArray key = args.size() > 2 ? args.at(2).toUtf8() : QByteArray("bench_key.0123456789ab");
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/xxcj-bench-receive-XXXXXX"));

    // The tools need the CSV files on disk; writing them is not part of any timing.
    QString problem;
    const QStringList files = bench::extractCsvFiles(package, key, work.path(), &problem);
    if (files.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("package %s, %lld CSV files\n", qPrintable(package), static_cast<long long>(files.size()));

    // SQLite.
    qint64 rows = 0;
    const double oursLite =
        loadOurs(work.filePath(QStringLiteral("ours.sqlite")), package, key, QStringLiteral("bench"), &rows);
    QByteArray importScript;
    for (const QString &file : files)
        importScript += ".import --csv DATA/" + file.toUtf8() + ' ' + receivingTable(file)->name.toUtf8() + '\n';
    const double shellLite = runTool(QStringLiteral("sqlite3"), {work.filePath(QStringLiteral("shell.sqlite"))},
                                     work.path(), importScript, bench::ErrorOutput::MeansFailure);
    bench::printRatio("SQLite", oursLite, "sqlite3 .import", shellLite);
    std::printf("            %lld rows\n", static_cast<long long>(rows));

    // PostgreSQL.
    TestPostgres server;
    QString ours = args.size() > 3 ? args.at(3) : QString();
    QString theirs = ours;
    QString psql = QStringLiteral("psql");
    if (ours.isEmpty()) {
        QString why;
        if (!server.start(&why)) {
            std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(why));
            return oursLite > 0 && shellLite > 0 ? 0 : 1;
        }
        ours = server.newDatabase(QStringLiteral("bench_ours"));
        theirs = server.newDatabase(QStringLiteral("bench_copy"));
        psql = server.psql();
    }
    // Each timed load starts from a checkpoint, so neither pays for the other's writes. With a
    // server of its own the account may not be allowed to: then the loads go as they come.
    auto checkpoint = [&] {
        QString why;
        if (!server.checkpoint(&why) && args.size() <= 3)
            std::fprintf(stderr, "checkpoint: %s\n", qPrintable(why));
        if (args.size() > 3) {
            if (std::unique_ptr<ReceivingTarget> db = ReceivingTarget::open(theirs, &why))
                db->exec(QStringLiteral("CHECKPOINT"));
        }
    };
    double oursPg = -1;
    double copyPg = -1;
    {
        QString error;
        std::unique_ptr<ReceivingTarget> db = ReceivingTarget::open(theirs, &error);
        if (db && db->prepareSchema()) {
            QByteArray copyScript;
            for (const QString &file : files) {
                const ReceivingTable *table = receivingTable(file);
                db->exec(QStringLiteral("ALTER TABLE ") + table->name +
                         QStringLiteral(" ALTER COLUMN package_id SET DEFAULT 0"));
                QStringList columns;
                for (const QString &column : table->columns)
                    columns << quotedIdentifier(column);
                copyScript += "\\copy " + table->name.toUtf8() + " (" + columns.join(u',').toUtf8() + ") FROM 'DATA/" +
                              file.toUtf8() + "' WITH (FORMAT csv, HEADER true)\n";
            }
            db.reset();
            checkpoint();
            copyPg = runTool(psql,
                             {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), theirs},
                             work.path(), copyScript, bench::ErrorOutput::MeansFailure);
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(db ? db->lastError() : error));
        }
        // When theirs and ours are one database given on the command line, theirs goes first
        // and ours then loads beside it.
        checkpoint();
        oursPg = loadOurs(ours, package, key, QStringLiteral("bench"), &rows);
    }
    bench::printRatio("PostgreSQL", oursPg, "psql \\copy", copyPg);
    std::printf("peak resident memory %.1f MB\n", peakMegabytes());
    return oursLite > 0 && shellLite > 0 && oursPg > 0 && copyPg > 0 ? 0 : 1;
}
