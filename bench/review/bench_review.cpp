// Times the data check over every person of a generated installation beside as many sqlcipher
// shells as the check has threads, running the check's own statements between them, and the
// figures of every breakdown.
//
//   xxcj_bench_export_gen --app <folder> 100000
//   xxcj_bench_review <folder> [threads]
//
// Targets: the check at most 3 s and under 300 MB; each breakdown at most 1 s.

#include "bench/BenchTools.h"
#include "bench/export/BenchData.h"
#include "review/CheckPlan.h"
#include "review/DataCheck.h"
#include "review/Statistics.h"
#include "review/StatisticsWindow.h"
#include "shell/AppContext.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The statement with its values written in place of its "?" (numbers only).
QByteArray inlined(const QString &sql, const QVariantList &values)
{
    QByteArray out;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            out += QByteArray::number(values.at(next++).toLongLong());
        else
            out += QString(c).toUtf8();
    }
    return out + ";\n";
}

// Runs one sqlcipher shell per script side by side; the seconds until the last one ended, or -1
// when one failed. Each reads its script from a file of its own: a pipe would be fed only while
// the driver waits on that shell, one shell after the other.
double runShells(const QString &dbPath, const QByteArrayList &scripts)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> shells;
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        QFile file(dir.filePath(QStringLiteral("%1.sql").arg(i)));
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(scripts.at(i)) != scripts.at(i).size())
            return -1;
        auto &shell = shells.emplace_back(std::make_unique<QProcess>());
        shell->setStandardInputFile(file.fileName());
        shell->setStandardOutputFile(QProcess::nullDevice());
        shell->setStandardErrorFile(dir.filePath(QStringLiteral("%1.err").arg(i)));
    }
    QElapsedTimer timer;
    timer.start();
    for (auto &shell : shells) {
        shell->start(QStringLiteral("sqlcipher"), {dbPath});
        if (!shell->waitForStarted())
            return -1;
    }
    bool ok = true;
    for (size_t i = 0; i < shells.size(); ++i) {
        QProcess &shell = *shells.at(i);
        shell.waitForFinished(-1);
        QFile err(dir.filePath(QStringLiteral("%1.err").arg(i)));
        const QByteArray errors = err.open(QIODevice::ReadOnly) ? err.readAll() : QByteArray();
        if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0 || !errors.trimmed().isEmpty()) {
            std::fprintf(stderr, "sqlcipher failed: %s\n", errors.left(2000).constData());
            ok = false;
        }
    }
    return ok ? bench::seconds(timer) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [threads]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    const int threads = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 4;
    const QString dbPath = bench::databasePath(folder);
    QString key;
    std::unique_ptr<Store> store = bench::openStore(folder, Store::Mode::ReadOnly, &key);
    if (!store)
        return 1;
    QStringList codes;
    for (int c = 1; c <= bench::kCategories; ++c)
        codes << QString::number(c);
    const QString scope = QLatin1Char('(') + codes.join(QLatin1Char(',')) + QLatin1Char(')');
    qint64 rows = 0;
    for (const QString &table : subRecordTableNames())
        rows += store->SqlScalar(QStringLiteral("select count(*) from %1").arg(quotedIdentifier(table))).toLongLong();
    std::printf("persons %s, sub-record rows %lld, threads %d\n",
                qPrintable(store->SqlScalar(QStringLiteral("select count(*) from t_jbqk"))), rows, threads);

    // The shells run the check's statements: the persons of each category, then its reads
    // dealt out in turn, as the check's threads take them.
    QString error;
    const auto persons = readScopePersons(*store, scope, false, &error);
    const auto reads = persons ? plannedReads(*store, persons->size(), &error) : std::nullopt;
    if (!reads) {
        std::fprintf(stderr, "no plan: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray header = "PRAGMA key='" + key.toUtf8().replace('\'', "''") + "';\n.output /dev/null\n";
    QByteArrayList scripts(threads, header);
    for (int c = 1; c <= bench::kCategories; ++c)
        scripts[0] += inlined(scopePersonsSql(false), {c});
    for (size_t i = 0; i < reads->size(); ++i) {
        const CheckRead &read = reads->at(i);
        if (!read.scan) {
            std::fprintf(stderr, "the plan reads through the index: the shells lack the checked persons\n");
            return 1;
        }
        scripts[qsizetype(i) % threads] += inlined(read.sql(), read.values());
    }
    const double shell = runShells(dbPath, scripts);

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
    std::printf("check        ours %8.2f s   %d sqlcipher shells %8.2f s   ratio %.2f   findings %lld, %s\n", ours,
                threads, shell, shell > 0 ? ours / shell : 0.0, qint64(result.findings.size()),
                qPrintable(findingsSummary(result)));

    for (Breakdown by : {Breakdown::Sex, Breakdown::Education, Breakdown::AgeBand, Breakdown::Exported}) {
        timer.restart();
        const auto figures = readFigures(*store, scope, by, QDate::currentDate(), {key, threads});
        std::printf("figures %-12s %6.3f s   persons %d\n", qPrintable(breakdownCaption(by)), bench::seconds(timer),
                    figures ? figures->grandTotal() : -1);
    }
    // The window as the operator opens it, and each breakdown chosen in it: the figures read,
    // the table filled and the chart drawn.
    ScriptedPrompt prompt;
    AppContext ctx;
    ctx.store = store.get();
    ctx.prompt = &prompt;
    ctx.deployment.DatabasePassword = key;
    StatisticsWindow window(ctx, [&] { return scope; });
    window.resize(1280, 800);
    timer.restart();
    window.show();
    QApplication::processEvents();
    std::printf("window opens  %6.3f s   with %s\n", bench::seconds(timer),
                qPrintable(breakdownCaption(Breakdown::Sex)));
    for (Breakdown by : {Breakdown::Education, Breakdown::AgeBand, Breakdown::Exported, Breakdown::Sex}) {
        timer.restart();
        window.setBreakdown(by);
        QApplication::processEvents();
        std::printf("window %-12s %6.3f s   columns %lld\n", qPrintable(breakdownCaption(by)), bench::seconds(timer),
                    window.figures() ? qint64(window.figures()->values.size()) : -1);
    }
    std::printf("peak memory  %8.1f MB\n", bench::peakMegabytes());
    return 0;
}
