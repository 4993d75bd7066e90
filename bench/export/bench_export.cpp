// Runs the stages of a full export headless on a generated database and times each one beside
// the standard tools doing the same work on the same data in the same run.
//
//   xxcj_bench_export <installation folder> [threads]
//
// Stages: the thirty CSV files (against the sqlcipher shell), the photos (against ImageMagick's
// mogrify, when installed), compression (7za), encryption (against openssl enc) and the proof of
// the package (its share of the whole export is printed; the target is at most 15 %).

#include "bench/BenchTools.h"
#include "bench/export/BenchData.h"
#include "export/CsvWriter.h"
#include "export/PackageFiles.h"
#include "export/PackageSealer.h"
#include "export/PhotoExport.h"
#include "export/SelectedPersons.h"
#include "export/package/FileSet.h"
#include "export/package/PackageProof.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

using bench::peakMegabytes;
using bench::runTool;
using bench::seconds;

QString sqlString(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void row(const char *stage, double ours, double tool, const char *toolName, const QString &extra = {})
{
    if (tool > 0)
        std::printf("%-12s ours %8.2f s   %-16s %8.2f s   ratio %.2f   %s\n", stage, ours, toolName, tool, ours / tool,
                    qPrintable(extra));
    else
        std::printf("%-12s ours %8.2f s   %-16s %8s     %s\n", stage, ours, toolName, "n/a", qPrintable(extra));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [threads]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const int threads =
        args.size() > 2 ? std::max(1, args.at(2).toInt()) : int(std::max(1u, std::thread::hardware_concurrency()));
    const QString dbPath = bench::databasePath(folder);
    QString key;
    std::unique_ptr<Store> store = bench::openStore(folder, Store::Mode::ReadWrite, &key);
    if (!store)
        return 1;
    // Every person ticked, as a confirmed full export leaves them.
    QElapsedTimer marking;
    marking.start();
    store->ExecSql(QStringLiteral("update t_jbqk set ZT=1 where ZT is not 1"));
    std::printf("marks        %8.2f s\n", seconds(marking));

    const QString work = folder + QStringLiteral("/bench-run");
    QDir(work).removeRecursively();
    const QString package = work + QStringLiteral("/20260305143007");
    for (const char *sub : {"/DATA", "/PIC", "/OTHER", "/../shell", "/../mogrify"})
        QDir().mkpath(QDir::cleanPath(package + QString::fromLatin1(sub)));

    QStringList scope;
    for (int c = 1; c <= bench::kCategories; ++c)
        scope << QString::number(c);
    const QString filter =
        PersonFilter(exportFilter(false, QLatin1Char('(') + scope.join(QLatin1Char(',')) + QLatin1Char(')')));
    std::printf("threads %d, persons %s\n", threads,
                qPrintable(store->SqlScalar(QStringLiteral("select count(*) from t_jbqk"))));

    // CSV, the shell: every statement of the set into its own file, in one session.
    QByteArray script = "PRAGMA key=" + sqlString(key).toUtf8() + ";\n.mode csv\n.headers off\n";
    for (const ExportFile &file : exportFileSet()) {
        script += ".output " + (work + QStringLiteral("/shell/") + file.fileName).toUtf8() + "\n";
        script += exportStatement(file, filter).toUtf8() + ";\n";
    }
    const double shellCsv = runTool(QStringLiteral("sqlcipher"), {dbPath}, {}, script);

    // CSV, ours: as the export writes them, every connection holding the selected persons and
    // 基本情况 in as many parts as there are connections.
    const QString candidates = exportFilter(false, QLatin1Char('(') + scope.join(QLatin1Char(',')) + QLatin1Char(')'));
    const QList<qint64> persons =
        candidatePersons(*store, candidates, QLatin1Char('(') + scope.join(QLatin1Char(',')) + QLatin1Char(')'))
            .value_or(QList<qint64>());
    const QList<CsvJob> jobs = packageFileJobs(candidates, persons, package + QStringLiteral("/DATA/"), threads);
    qint64 rows = 0;
    bool csvOk = true;
    PackageManifest manifest;
    QElapsedTimer timer;
    timer.start();
    exportCsvFiles(
        dbPath, key, jobs, threads,
        [&](int index, const CsvFileOutcome &outcome) {
            rows += outcome.result.rows;
            if (outcome.result.rows > 0)
                manifest.csvRows.insert(exportFileSet().at(index).fileName, outcome.result.rows);
            if (!outcome.result.ok()) {
                std::fprintf(stderr, "CSV failed: %s\n", qPrintable(outcome.result.error));
                csvOk = false;
            }
            return true;
        },
        {}, [&persons](Store &reader) { return storeSelectedPersons(reader, persons); });
    const double oursCsv = seconds(timer);
    row("CSV files", oursCsv, shellCsv, "sqlcipher shell",
        QStringLiteral("%1 rows, %2 rows/s, %3 MB%4")
            .arg(rows)
            .arg(qint64(rows / oursCsv))
            .arg(folderBytes(package + QStringLiteral("/DATA")) / 1e6, 0, 'f', 1)
            .arg(csvOk ? QString() : QStringLiteral(", FAILED")));

    // Photos, ImageMagick: the same sources into the same box, quality 100.
    const QString mogrify = QStandardPaths::findExecutable(QStringLiteral("mogrify"));
    double toolPhotos = -1;
    if (!mogrify.isEmpty()) {
        toolPhotos =
            runTool(mogrify, {QStringLiteral("-path"), work + QStringLiteral("/mogrify"), QStringLiteral("-resize"),
                              QStringLiteral("240x320"), QStringLiteral("-quality"), QStringLiteral("100"),
                              bench::photoFolder(folder) + QStringLiteral("/[0-9]*.jpg")});
    }
    timer.restart();
    const PhotoExportResult photos = ExportPhotos(*store, filter, package, {}, threads);
    const double oursPhotos = seconds(timer);
    if (!photos.ok)
        std::fprintf(stderr, "photos failed: %s\n", qPrintable(photos.error));
    const int photoCount = photos.written;
    QString photoExtra = QStringLiteral("%1 photos, ours %2/s").arg(photoCount).arg(photoCount / oursPhotos, 0, 'f', 0);
    if (toolPhotos > 0)
        photoExtra += QStringLiteral(", mogrify %1/s").arg(photoCount / toolPhotos, 0, 'f', 0);
    row("photos", oursPhotos, toolPhotos, "mogrify", photoExtra);
    manifest.photos = QDir(package + QStringLiteral("/PIC")).entryList(QDir::Files);

    // Compression: the compressor itself, as the job starts it, with the package begun beside it
    // as the export does.
    const QString archive = package + QStringLiteral(".zip");
    const QByteArray packageKey("bench_key.0123456789ab");
    PackageSealer sealer(packageKey, archive, package + QStringLiteral(".he"), ReadBack::Verify);
    sealer.startEarly();
    const double zip = runTool(QStringLiteral("7za"),
                               {QStringLiteral("a"), QStringLiteral("-tzip"), archive, QStringLiteral("DATA"),
                                QStringLiteral("PIC"), QStringLiteral("OTHER")},
                               package);
    const qint64 archiveSize = QFileInfo(archive).size();
    row("compression", zip, -1, "(7za itself)", QStringLiteral("archive %1 MB").arg(archiveSize / 1e6, 0, 'f', 1));

    // Sealing as the export does once the compressor has ended: the archive proven (every
    // entry's CRC-32 and size, the entry list, the row counts) while the pieces not sealed
    // beside the compressor are encrypted, every piece read back and decrypted.
    PackageProofOptions proofOptions;
    proofOptions.expected = &manifest;
    proofOptions.threads = threads;
    const qint64 pieces = (archiveSize + (1 << 20) - 1) >> 20;
    const int earlyPieces = sealer.earlyPieces();
    timer.restart();
    PackageReport archiveProof;
    std::thread proving([&] { archiveProof = proveArchive(archive, proofOptions); });
    QString readBack;
    const bool sealed = sealer.finish(&readBack);
    proving.join();
    const double oursSeal = seconds(timer);
    for (const QString &problem : archiveProof.problems + QStringList(readBack))
        if (!problem.isEmpty())
            std::fprintf(stderr, "proof: %s\n", qPrintable(problem));
    const bool proven = sealed && archiveProof.ok();
    const double whole = oursCsv + oursPhotos + std::max(zip, 0.0) + oursSeal;
    row("sealing", oursSeal, -1, "(no tool)",
        QStringLiteral("after the compressor: %1 of %2 pieces sealed beside it, the rest, read-back and proof of %3 "
                       "entries; %4 % of the whole export (%5 s), %6")
            .arg(earlyPieces)
            .arg(pieces)
            .arg(archiveProof.files.size() + archiveProof.photos.size())
            .arg(100.0 * oursSeal / whole, 0, 'f', 1)
            .arg(whole, 0, 'f', 1)
            .arg(proven ? QStringLiteral("proven") : QStringLiteral("NOT PROVEN")));

    // Encryption: openssl enc on the same archive, then ours.
    const QString opensslOut = work + QStringLiteral("/openssl.he");
    const double toolDes = runTool(QStringLiteral("openssl"),
                                   {QStringLiteral("enc"), QStringLiteral("-des-ecb"), QStringLiteral("-K"),
                                    QString::fromLatin1(packageKey.left(8).toHex()), QStringLiteral("-in"), archive,
                                    QStringLiteral("-out"), opensslOut, QStringLiteral("-provider"),
                                    QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default")});
    timer.restart();
    const QString alone = work + QStringLiteral("/alone.he");
    const bool encrypted = encryptArchive(packageKey, archive, alone);
    const double oursDes = seconds(timer);
    QFile ours(alone);
    QFile theirs(opensslOut);
    bool same = false;
    if (encrypted && ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly)) {
        // Equal but for the last block, where openssl pads its own way.
        const qint64 whole = archiveSize / 8 * 8;
        same = true;
        for (qint64 at = 0; same && at < whole; at += 1 << 24) {
            const qint64 n = std::min<qint64>(1 << 24, whole - at);
            same = ours.read(n) == theirs.read(n);
        }
    }
    ours.close();
    QFile::remove(ours.fileName());
    row("encryption", oursDes, toolDes, "openssl enc",
        QStringLiteral("%1 MB/s, %2")
            .arg(archiveSize / 1e6 / oursDes, 0, 'f', 0)
            .arg(same ? QStringLiteral("same ciphertext") : QStringLiteral("CIPHERTEXT DIFFERS")));

    // As the export does after the encryption: only the package stays.
    QFile::remove(archive);
    DeleteFolderTree(package);

    // The package proven on its own, as the package tool and the next start do.
    timer.restart();
    const PackageReport proof = provePackage(package + QStringLiteral(".he"), packageKey, proofOptions);
    const double oursProof = seconds(timer);
    for (const QString &problem : proof.problems)
        std::fprintf(stderr, "proof: %s\n", qPrintable(problem));
    row("proof alone", oursProof, -1, "(no tool)",
        QStringLiteral("%1 MB/s of package, %2")
            .arg(archiveSize / 1e6 / oursProof, 0, 'f', 0)
            .arg(proof.ok() ? QStringLiteral("proven") : QStringLiteral("NOT PROVEN")));
    std::printf("peak resident memory %.1f MB\n", peakMegabytes());
    return csvOk && photos.ok && encrypted && same && proven && proof.ok() ? 0 : 1;
}
