// Times the registration sheets of many persons written as one PDF, as "打印所选" does:
//
//   xxcj_bench_export_gen --app <folder> 1000
//   xxcj_bench_print <folder> [persons]
//
// The first run takes the persons (1,000 by default; the target is at most 10 s) as the
// generator made them, a photo for one in ten. The second runs on a copy of the database in
// which every person has a photo, the heaviest sheet. The page count, file size and peak
// memory are printed with the time.

#include "bench/BenchTools.h"
#include "bench/export/BenchData.h"
#include "entry/print/PrintSheets.h"
#include "store/Store.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QList<qint64> firstPersons(Store &store, int count)
{
    QList<qint64> ids;
    const auto rows = store.query(QStringLiteral("select RYID from t_jbqk order by RYID limit ?"), {count});
    if (rows)
        for (const QVariantList &row : rows->rows)
            ids.append(row.value(0).toLongLong());
    return ids;
}

bool run(const char *label, Store &store, const QString &appDir, const QList<qint64> &ids, const QString &pdf)
{
    QElapsedTimer timer;
    timer.start();
    const SheetRunResult result = writeRegistrationSheetsPdf(store, appDir, ids, pdf);
    const double elapsed = bench::seconds(timer);
    if (!result.done()) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(result.error));
        return false;
    }
    const QString photos = store.SqlScalar(QStringLiteral("select count(*) from t_jbqk where ZPWJ <> ''"));
    std::printf("%-12s persons %d (photos %s), pages %d, %.1f MB, %.2f s, %.2f ms a person, peak %.0f MB\n", label,
                result.persons, qPrintable(photos), result.pages, QFileInfo(pdf).size() / 1048576.0, elapsed,
                elapsed * 1000 / qMax(1, result.persons), bench::peakMegabytes());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and images want a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [persons]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const int persons = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 1000;
    QString error;
    const auto settings = bench::settings(folder, &error);
    if (!settings) {
        std::fprintf(stderr, "cannot read the settings of %s: %s\n", qPrintable(folder), qPrintable(error));
        return 1;
    }
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("LocalRes.dll"));
    if (!QFile::copy(bench::databasePath(folder), copy)) {
        std::fprintf(stderr, "cannot copy the database of %s\n", qPrintable(folder));
        return 1;
    }
    std::unique_ptr<Store> store = Store::open(copy, settings->DatabasePassword, Store::Mode::ReadWrite, &error);
    if (!store) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return 1;
    }
    const QList<qint64> ids = firstPersons(*store, persons);
    if (!run("as made", *store, folder, ids, work.filePath(QStringLiteral("made.pdf"))))
        return 1;

    QStringList sources;
    QDirIterator it(bench::photoFolder(folder), {QStringLiteral("*.jpg")}, QDir::Files);
    while (it.hasNext())
        sources.append(it.next());
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no photos in %s\n", qPrintable(bench::photoFolder(folder)));
        return 1;
    }
    for (int i = 0; i < ids.size(); ++i)
        store->ExecSql(QStringLiteral("update t_jbqk set ZPWJ = ? where RYID = ?"),
                       {sources.at(i % sources.size()), ids.at(i)});
    return run("all photos", *store, folder, ids, work.filePath(QStringLiteral("photos.pdf"))) ? 0 : 1;
}
