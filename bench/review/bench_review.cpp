// Times the data check over every person of a generated installation beside the sqlcipher
// shell reading the same rows, and the figures of every breakdown.
//
//   xxcj_bench_export_gen --app <folder> 100000
//   xxcj_bench_review <folder> [threads]
//
// Targets: the check at most 3 s and under 300 MB; each breakdown at most 1 s.

#include "bench/BenchTools.h"
#include "bench/export/BenchData.h"
#include "review/DataCheck.h"
#include "review/Statistics.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

// Exits with 2 on a missing folder argument and 1 when the store cannot be opened or the check
// fails. The shell reads the file before the check does, so keep that order when comparing figures
// between runs: the second reader may find pages already cached by the system.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [threads]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    // Text that is not a number parses as 0 and is raised to 1.
    const int threads = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 4;
    const QString dbPath = bench::databasePath(folder);
    QString key;
    std::unique_ptr<Store> store = bench::openStore(folder, Store::Mode::ReadOnly, &key);
    if (!store)
        return 1;
    QStringList codes;
    for (int c = 1; c <= bench::kCategories; ++c)
        codes << QString::number(c);
    // With three categories this would be "(1,2,3)": the parentheses are part of the value, so it
    // can follow "in" directly in SQL.
    const QString scope = QLatin1Char('(') + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    qint64 rows = 0;
    for (const QString &table : subRecordTableNames())
        rows += store->SqlScalar(QStringLiteral("select count(*) from %1").arg(quotedIdentifier(table))).toLongLong();
    std::printf("persons %s, sub-record rows %lld, threads %d\n",
                qPrintable(store->SqlScalar(QStringLiteral("select count(*) from t_jbqk"))), rows, threads);

    // The shell reads the same rows: every person's row and every sub-record row of them.
    QByteArray script = "PRAGMA key='" + key.toUtf8().replace('\'', "''") + "';\n.output /dev/null\n";
    // Used as a subquery in each statement below, so the shell reads the sub-record rows of the
    // same persons as the scope covers.
    const QByteArray persons = "select RYID from t_jbqk where rclx in " + scope.toUtf8();
    script += "select * from t_jbqk where RYID in (" + persons + ");\n";
    for (const QString &table : subRecordTableNames())
        script += "select * from " + quotedIdentifier(table).toUtf8() + " where RYID in (" + persons + ");\n";
    script += "select RYID, RCLX, IDCARD, XM, CSRQ from t_jbqk where rclx in " + scope.toUtf8() + " order by RYID;\n";
    const double shell = bench::runTool(QStringLiteral("sqlcipher"), {dbPath}, {}, script,
                                        bench::ErrorOutput::MeansFailure);

    // The check gets the path and the key rather than the store opened above, which is why the key
    // was asked for when opening.
    DataCheckRequest request;
    request.dbPath = dbPath;
    request.key = key;
    request.categoryScope = scope;
    request.today = QDate::currentDate();
    request.threads = threads;
    QElapsedTimer timer;
    timer.start();
    const DataCheckResult result = runDataCheck(request);
    const double ours = bench::seconds(timer);
    if (!result.ok) {
        std::fprintf(stderr, "check failed: %s\n", qPrintable(result.error));
        return 1;
    }
    // A ratio below 1 means the check beat the shell: 2.4 s against 3.0 s prints 0.80. A shell
    // time of zero or less prints 0.00 instead of dividing by it.
    std::printf("check        ours %8.2f s   sqlcipher shell %8.2f s   ratio %.2f   findings %lld, %s\n", ours, shell,
                shell > 0 ? ours / shell : 0.0, qint64(result.findings.size()), qPrintable(findingsSummary(result)));

    // Each breakdown is timed alone by restarting the timer. One without figures prints -1 persons
    // and the run goes on.
    for (Breakdown by : {Breakdown::Sex, Breakdown::Education, Breakdown::AgeBand, Breakdown::Exported}) {
        timer.restart();
        const auto figures = readFigures(*store, scope, by, QDate::currentDate());
        std::printf("figures %-12s %6.3f s   persons %d\n", qPrintable(breakdownCaption(by)), bench::seconds(timer),
                    figures ? figures->grandTotal() : -1);
    }
    // Read last, so the peak covers the breakdowns and the store opened here as well as the check.
    std::printf("peak memory  %8.1f MB\n", bench::peakMegabytes());
    return 0;
}
