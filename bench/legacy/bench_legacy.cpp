// Times the conversion of an old office's Access database against mdb-export writing every
// table of the same file as CSV, side by side, and the conversion's memory peak.
//
//   xxcj_bench_legacy <file.mdb> [--settings deployment.ini]
//
// The file comes from xxcj_bench_legacy_gen with the same settings (by default the
// repository's deploy/deployment.ini). The conversion runs on a copy in a scratch folder;
// the passwords are hashed at the program's own cost. Exits with 1 when the conversion takes
// more than twice mdb-export's time or more than 300 MB.

#include "bench/BenchTools.h"
#include "store/Backups.h"
#include "store/DeploymentSettings.h"
#include "store/legacy/LegacyImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList tablesOf(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file});
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// mdb-export of every table into its own CSV file, as a shell would run it.
double timeExport(const QString &file, const QStringList &tables, const QString &folder)
{
    // The names travel as arguments, never as script text.
    const QString script = QStringLiteral(
        "f=$1; d=$2; shift 2; n=0; for t; do n=$((n+1)); mdb-export \"$f\" \"$t\" > \"$d/$n.csv\" || exit 1; done");
    return bench::runTool(QStringLiteral("sh"),
                          QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), file, folder} + tables);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && !(args.size() == 4 && args.at(2) == QLatin1String("--settings"))) {
        std::fprintf(stderr, "usage: xxcj_bench_legacy <file.mdb> [--settings deployment.ini]\n");
        return 2;
    }
    const QString file = args.at(1);
    const QString ini = args.size() == 4 ? args.at(3) : QStringLiteral(XXCJ_SOURCE_DIR "/deploy/deployment.ini");
    QString error;
    const auto settings = DeploymentSettings::load(ini, &error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    QTemporaryDir scratch;
    const QString csvFolder = scratch.filePath(QStringLiteral("csv"));
    const QString appDir = scratch.filePath(QStringLiteral("app"));
    if (!QDir().mkpath(csvFolder) || !QDir().mkpath(appDir) || !QFile::copy(file, storeFilePath(appDir)) ||
        !QFile::copy(ini, appDir + QStringLiteral("/deployment.ini"))) {
        std::fprintf(stderr, "cannot prepare %s\n", qPrintable(scratch.path()));
        return 2;
    }
    const QStringList tables = tablesOf(file);
    const double exportSeconds = timeExport(file, tables, csvFolder);
    if (exportSeconds < 0)
        return 2;

    qint64 rows = 0;
    QElapsedTimer timer;
    timer.start();
    const LegacyImportResult result = importLegacyStore(appDir, storeFilePath(appDir), *settings);
    const double convertSeconds = bench::seconds(timer);
    if (!result.ok) {
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(result.error));
        return 1;
    }
    for (const LegacyTableReport &table : result.report.tables)
        rows += table.written;
    const double peak = bench::peakMegabytes();
    const double ratio = convertSeconds / exportSeconds;
    std::printf("tables %lld, rows %lld, file %.1f MB\n", qlonglong(tables.size()), qlonglong(rows),
                double(QFileInfo(file).size()) / 1048576.0);
    std::printf("mdb-export, every table as CSV: %.2f s\n", exportSeconds);
    std::printf("conversion (store proven, Access file kept): %.2f s, %.2f x mdb-export (at most 2)\n", convertSeconds,
                ratio);
    std::printf("memory peak: %.0f MB (at most 300)\n", peak);
    return ratio <= 2.0 && peak < 300.0 ? 0 : 1;
}
