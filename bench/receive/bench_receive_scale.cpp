// The receiving office grown large: a database that holds the packages of many senders, then
// one more package, timed beside the standard tool loading its CSV files into the same tables
// of the same database; then one person's current rows and the persons per category per
// sender, with the plans the database chose for them.
//
//   xxcj_bench_receive_scale PACKAGE.he [SENDERS] [SQLITE_SENDERS] [KEY] [postgresql://URL]
//
// The history is the package loaded once and copied in the database under SENDERS (default 10)
// sender names, as if each had sent a package of the same size (SQLITE_SENDERS, default 2, for
// the SQLite file); persons are told apart by sender, so SENDERS × the package's persons are
// current. The package then loads again as the next sender's. The tools: psql's \copy (CSV)
// and the sqlite3 shell's .import, through a view whose trigger writes into the loader's table.
#include "bench/receive/BenchPackage.h"
#include "receive/CurrentSources.h"
#include "receive/LoadedPackages.h"
#include "receive/ReceivingSchema.h"
#include "store/Schema.h"
#include "tests/receive/support/TestPostgres.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using bench::runTool;
using bench::seconds;

QString senderName(int n)
{
    return QStringLiteral("报送单位%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString columnList(const ReceivingTable &table)
{
    QStringList columns;
    for (const QString &column : table.columns)
        columns << quotedIdentifier(column);
    return columns.join(u',');
}

bool must(ReceivingTarget &db, const QString &sql, const QVariantList &params = {})
{
    if (db.exec(sql, params))
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(db.lastError()), qPrintable(sql.left(300)));
    return false;
}

// The package loaded as the first sender's, then its rows copied for each further sender, one
// transaction per sender; the package row of the first gets another digest so that the same
// package can load again.
bool buildHistory(ReceivingTarget &db, const QString &target, const QString &package, const QByteArray &key,
                  int senders)
{
    qint64 rows = 0;
    if (bench::loadOurs(target, package, key, senderName(1), &rows) < 0)
        return false;
    const QString first = db.scalar(QStringLiteral("SELECT max(id) FROM packages")).value_or(QString());
    if (first.isEmpty())
        return false;
    // Each table with its columns besides package_id.
    QList<std::pair<QString, QString>> tables{
        {QStringLiteral("package_persons"), QStringLiteral("idcard, betosys")},
        {QStringLiteral("rejected_persons"), QStringLiteral("file_name, idcard, betosys, line_no")}};
    for (const ReceivingTable &table : receivingTables())
        tables.append({table.name, columnList(table)});
    for (int n = 2; n <= senders; ++n) {
        QElapsedTimer timer;
        timer.start();
        if (!db.begin() ||
            !must(db,
                  QStringLiteral("INSERT INTO packages (file_name, sha256, sender, stamp, loaded_at, row_count, "
                                 "rejected_count, photo_count) SELECT ?, ?, ?, stamp, loaded_at, row_count, "
                                 "rejected_count, 0 FROM packages WHERE id = ?"),
                  {QStringLiteral("history-%1.he").arg(n), QStringLiteral("history-%1").arg(n), senderName(n), first}))
            return false;
        const QString id = db.scalar(QStringLiteral("SELECT max(id) FROM packages")).value_or(QString());
        for (const auto &[name, columns] : std::as_const(tables)) {
            if (!must(db, QStringLiteral("INSERT INTO %1 (package_id, %2) SELECT %3, %2 FROM %1 WHERE package_id = %4")
                              .arg(name, columns, id, first)))
                return false;
        }
        // What a load does after its rows went in.
        QElapsedTimer current;
        current.start();
        if (!refreshCurrentSources(db, id.toLongLong())) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
            return false;
        }
        const double sources = seconds(current);
        if (!db.commit())
            return false;
        std::printf("  history: %s in %.1f s (its current sources %.2f s)\n", qPrintable(senderName(n)), seconds(timer),
                    sources);
        std::fflush(stdout);
    }
    // Other names as well (the copies above have theirs): a package whose name is known waits
    // for its digest before it loads, and a sender's next package has a name of its own.
    if (!must(db, QStringLiteral("UPDATE packages SET sha256 = 'history-1', file_name = 'history-1.he' WHERE id = ?"),
              {first}))
        return false;
    // What an office's server does by itself in the background once rows went in: the
    // statistics, and on the server the vacuum of the new rows. Done here, it is done before
    // the tool's run, as removeToolRows does before ours: left to the server, it would run
    // beside one of the timed loads and not the other.
    const QString settle =
        db.dialect() == SqlDialect::Postgres ? QStringLiteral("VACUUM ANALYZE ") : QStringLiteral("ANALYZE ");
    for (const auto &[name, columns] : std::as_const(tables))
        if (!must(db, settle + name))
            return false;
    for (const QString &name :
         {QStringLiteral("current_persons"), QStringLiteral("current_exceptions"), QStringLiteral("photos")})
        if (!must(db, settle + name))
            return false;
    return must(db, settle + QStringLiteral("packages"));
}

// The sqlite3 shell's .import into the loader's tables: a view per table whose trigger adds
// the package column, since .import takes a table's columns as they are.
QByteArray sqliteImportScript(ReceivingTarget &db, const QStringList &files)
{
    QByteArray script;
    for (const QString &file : files) {
        const ReceivingTable *table = receivingTable(file);
        QStringList values;
        for (const QString &column : table->columns)
            values << QStringLiteral("NEW.") + quotedIdentifier(column);
        const QString view = QStringLiteral("tool_") + table->name;
        must(db, QStringLiteral("CREATE VIEW IF NOT EXISTS ") + view + QStringLiteral(" AS SELECT ") +
                     columnList(*table) + QStringLiteral(" FROM ") + table->name);
        must(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + view +
                     QStringLiteral("_insert INSTEAD OF INSERT ON ") + view + QStringLiteral(" BEGIN INSERT INTO ") +
                     table->name + QStringLiteral(" (package_id, ") + columnList(*table) +
                     QStringLiteral(") VALUES (0, ") + values.join(u',') + QStringLiteral("); END"));
        script += ".import --csv --skip 1 DATA/" + file.toUtf8() + ' ' + view.toUtf8() + '\n';
    }
    return "BEGIN;\n" + script + "COMMIT;\n";
}

QByteArray psqlCopyScript(ReceivingTarget &db, const QStringList &files)
{
    QByteArray script;
    for (const QString &file : files) {
        const ReceivingTable *table = receivingTable(file);
        must(db,
             QStringLiteral("ALTER TABLE ") + table->name + QStringLiteral(" ALTER COLUMN package_id SET DEFAULT 0"));
        script += "\\copy " + table->name.toUtf8() + " (" + columnList(*table).toUtf8() + ") FROM 'DATA/" +
                  file.toUtf8() + "' WITH (FORMAT csv, HEADER true)\n";
    }
    return "BEGIN;\n" + script + "COMMIT;\n";
}

// What the tool wrote goes again, and the server's background work on it is done, so that
// ours loads into the tables as the history left them.
bool removeToolRows(ReceivingTarget &db, bool postgres)
{
    for (const ReceivingTable &table : receivingTables()) {
        if (!must(db, QStringLiteral("DELETE FROM ") + table.name + QStringLiteral(" WHERE package_id = 0")) ||
            (postgres && !must(db, QStringLiteral("VACUUM ANALYZE ") + table.name)))
            return false;
    }
    return true;
}

void printPlan(ReceivingTarget &db, bool postgres, const QString &sql, const QVariantList &params)
{
    // The server also says how long planning took and running it.
    const QString explain = postgres ? QStringLiteral("EXPLAIN (ANALYZE) ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    const std::optional<QList<QStringList>> rows = db.rows(explain + sql, params);
    if (!rows) {
        std::printf("    (no plan: %s)\n", qPrintable(db.lastError()));
        return;
    }
    for (const QStringList &row : *rows)
        std::printf("    %s\n", qPrintable(row.join(u' ')));
}

// One person's current rows from every latest_ view, for a few persons of one sender; the
// slowest in milliseconds.
double personQuery(ReceivingTarget &db, bool postgres, const QString &sender)
{
    const std::optional<QList<QStringList>> persons =
        db.rows(QStringLiteral("SELECT q.idcard, q.betosys FROM package_persons q JOIN packages p ON p.id = "
                               "q.package_id WHERE p.sender = ? ORDER BY q.idcard LIMIT 5 OFFSET 1000"),
                {sender});
    if (!persons || persons->isEmpty())
        return -1;
    QStringList views;
    for (const ReceivingTable &table : receivingTables())
        views << QStringLiteral("latest_") + table.name;
    views << QStringLiteral("latest_photos");
    const auto query = [](const QString &view) {
        const QString key = view == QLatin1String("latest_photos")
                                ? QStringLiteral("t.idcard = ? AND t.betosys = ?")
                                : QStringLiteral("t.\"idcard\" = ? AND t.\"betosys\" = ?");
        return QStringLiteral("SELECT t.* FROM ") + view +
               QStringLiteral(" t JOIN packages p ON p.id = t.package_id WHERE ") + key +
               QStringLiteral(" AND p.sender = ?");
    };
    double slowest = 0;
    QStringList each;
    qint64 found = 0;
    for (const QStringList &person : *persons) {
        const QVariantList key{person.at(0), person.at(1), sender};
        QElapsedTimer timer;
        timer.start();
        for (const QString &view : std::as_const(views))
            db.eachRow(query(view), key, [&](const QStringList &) {
                ++found;
                return true;
            });
        slowest = std::max(slowest, seconds(timer) * 1000);
        each << QString::number(seconds(timer) * 1000, 'f', 1);
    }
    // The first person reads pages the load left out of the cache; the others show a warm one.
    std::printf("  one person's current rows from the %lld latest_ views: slowest of %lld persons %.1f ms "
                "(%lld rows in all; target 50 ms; each in turn %s ms)\n",
                static_cast<long long>(views.size()), static_cast<long long>(persons->size()), slowest,
                static_cast<long long>(found), qPrintable(each.join(QStringLiteral(", "))));
    std::printf("  plan of latest_xx8 for one person:\n");
    printPlan(db, postgres, query(QStringLiteral("latest_xx8")),
              {persons->first().at(0), persons->first().at(1), sender});
    return slowest;
}

// A whole run on one database: history, the tool, ours, the queries. false when a step failed.
bool runScale(const QString &label, const QString &target, const QString &toolProgram, const QStringList &toolArguments,
              const QString &work, const QStringList &files, const QString &package, const QByteArray &key, int senders,
              const std::function<void()> &settle)
{
    const bool postgres = ReceivingTarget::isServer(target);
    QString error;
    std::unique_ptr<ReceivingTarget> db = ReceivingTarget::open(target, &error);
    if (!db || !db->prepareSchema()) {
        std::fprintf(stderr, "%s\n", qPrintable(db ? db->lastError() : error));
        return false;
    }
    std::printf("%s: %d senders of the package's size\n", qPrintable(label), senders);
    QElapsedTimer history;
    history.start();
    if (!buildHistory(*db, target, package, key, senders))
        return false;
    std::printf("  history built in %.1f s: %s persons, %s rows\n", seconds(history),
                qPrintable(db->scalar(QStringLiteral("SELECT count(*) FROM package_persons")).value_or(QString())),
                qPrintable(db->scalar(QStringLiteral("SELECT sum(row_count) FROM packages")).value_or(QString())));

    const QByteArray script = postgres ? psqlCopyScript(*db, files) : sqliteImportScript(*db, files);
    db.reset();
    settle();
    const double tool = runTool(toolProgram, toolArguments, work, script, bench::ErrorOutput::MeansFailure);
    db = ReceivingTarget::open(target, &error);
    if (!db || !removeToolRows(*db, postgres))
        return false;
    db.reset();
    settle();
    qint64 rows = 0;
    const double ours = bench::loadOurs(target, package, key, senderName(senders + 1), &rows);
    bench::printRatio(qPrintable(label), ours, postgres ? "psql \\copy" : "sqlite3 .import", tool);
    std::printf("  the new package: %lld rows (target ratio 1.3)\n", static_cast<long long>(rows));

    db = ReceivingTarget::open(target, &error);
    if (!db)
        return false;
    const double person = personQuery(*db, postgres, senderName(senders / 2 + 1));
    QElapsedTimer timer;
    timer.start();
    const std::optional<QList<SenderSummary>> summaries = senderSummaries(*db);
    const double perSender = seconds(timer);
    std::printf("  persons per category per sender (%lld senders): %.2f s (target 2 s)\n",
                static_cast<long long>(summaries ? summaries->size() : 0), perSender);
    std::printf("  plan:\n");
    printPlan(*db, postgres,
              QStringLiteral("SELECT sender, betosys, count(*) FROM current_persons GROUP BY sender, betosys"), {});

    // Taking the new package back: its rows of every table, and its persons' current rows fall
    // back to the packages before.
    const QString newest = db->scalar(QStringLiteral("SELECT max(id) FROM packages")).value_or(QString());
    timer.restart();
    const RemoveOutcome removed = removePackage(*db, newest);
    std::printf("  remove of the new package: %.2f s%s\n", seconds(timer),
                removed.status == RemoveOutcome::Status::Removed
                    ? ""
                    : qPrintable(QStringLiteral(" (failed: ") + removed.error + u')'));
    return ours > 0 && tool > 0 && person >= 0 && summaries && removed.status == RemoveOutcome::Status::Removed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s PACKAGE.he [SENDERS] [SQLITE_SENDERS] [KEY] [postgresql://URL]\n", argv[0]);
        return 2;
    }
    const QString package = QDir(args.at(1)).absolutePath();
    const int senders = args.size() > 2 ? args.at(2).toInt() : 10;
    const int sqliteSenders = args.size() > 3 ? args.at(3).toInt() : 2;
    const QByteArray key = args.size() > 4 ? args.at(4).toUtf8() : QByteArray("bench_key.0123456789ab");
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/xxcj-bench-scale-XXXXXX"));
    QString problem;
    const QStringList files = bench::extractCsvFiles(package, key, work.path(), &problem);
    if (files.isEmpty() || senders < 1 || sqliteSenders < 1) {
        std::fprintf(stderr, "%s\n", qPrintable(problem.isEmpty() ? QStringLiteral("usage") : problem));
        return 1;
    }

    const QString lite = work.filePath(QStringLiteral("office.sqlite"));
    const bool liteOk = runScale(QStringLiteral("SQLite"), lite, QStringLiteral("sqlite3"), {lite}, work.path(), files,
                                 package, key, sqliteSenders, [] {});
    QFile::remove(lite);

    TestPostgres server;
    QString url = args.size() > 5 ? args.at(5) : QString();
    QString psql = QStringLiteral("psql");
    if (url.isEmpty()) {
        QString why;
        if (!server.start(&why)) {
            std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(why));
            return 1;
        }
        url = server.newDatabase(QStringLiteral("bench_scale"));
        psql = server.psql();
    }
    const bool pgOk = runScale(QStringLiteral("PostgreSQL"), url, psql,
                               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), url},
                               work.path(), files, package, key, senders, [&] {
                                   QString why;
                                   server.checkpoint(&why);
                               });
    std::printf("peak resident memory %.1f MB\n", bench::peakMegabytes());
    return liteOk && pgOk ? 0 : 1;
}
