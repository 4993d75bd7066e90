#include "receive/ReceivingSchema.h"

#include "receive/ReceivingTables.h"
#include "store/Schema.h"

namespace {

// Package n is newer than package p of the same sender: a later stamp, and among equal stamps
// the later load.
QString newer(const QString &n, const QString &p)
{
    return QStringLiteral("%1.sender = %2.sender AND (%1.stamp > %2.stamp OR (%1.stamp = %2.stamp AND %1.id > %2.id))")
        .arg(n, p);
}

// Package pkg has a line of file for the person (idcard, category) that could not be split.
QString rejectedIn(const QString &pkg, const QString &file, const QString &idcard, const QString &category,
                   const QString &alias)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM rejected_persons %5 WHERE %5.package_id = %1 AND %5.file_name = '%2' "
                          "AND %5.idcard = %3 AND %5.betosys = %4)")
        .arg(pkg, file, idcard, category, alias);
}

// A package newer than p carries the person with every line of file split: its rows of the
// person (none at all, maybe) are the current ones.
QString newerCarrier(const QString &p, const QString &file, const QString &idcard, const QString &category,
                     const QString &depth)
{
    const QString q = QStringLiteral("q") + depth;
    const QString n = QStringLiteral("n") + depth;
    return QStringLiteral("EXISTS (SELECT 1 FROM package_persons %1 JOIN packages %2 ON %2.id = %1.package_id "
                          "WHERE %1.idcard = %3 AND %1.betosys = %4 AND %5 AND NOT %6)")
        .arg(q, n, idcard, category, newer(n, p),
             rejectedIn(n + QStringLiteral(".id"), file, q + QStringLiteral(".idcard"), q + QStringLiteral(".betosys"),
                        QStringLiteral("r") + depth));
}

// The rows of t (of package p) that are a person's current ones: p carries them whole, and
// no newer package of the sender does.
QString currentRow(const QString &t, const QString &p, const QString &file, const QString &depth)
{
    const QString idcard = t + QStringLiteral(".\"idcard\"");
    const QString category = t + QStringLiteral(".\"betosys\"");
    return QStringLiteral("NOT %1 AND NOT %2")
        .arg(rejectedIn(p + QStringLiteral(".id"), file, idcard, category, QStringLiteral("s") + depth),
             newerCarrier(p, file, idcard, category, depth));
}

// For every person of every sender, the rows of the newest package that carries the person
// (an incremental package replaces what it carries and leaves the rest). A person whose line
// in the newest package could not be split keeps the rows of the package before, marked with
// that package and line; one without such rows appears with the key columns and the mark.
QString latestView(const QString &view, const ReceivingTable &table)
{
    const QString file = table.fileName;
    QString keysOnly = QStringLiteral("x.package_id");
    for (const QString &column : table.columns) {
        keysOnly += column == QLatin1String("idcard")    ? QStringLiteral(", x.idcard")
                    : column == QLatin1String("betosys") ? QStringLiteral(", x.betosys")
                                                         : QStringLiteral(", NULL");
    }
    return view +
           QStringLiteral(" AS SELECT t.*, x.package_id AS %1, x.line_no AS %2 FROM ")
               .arg(latestMarkColumns().at(0).name, latestMarkColumns().at(1).name) +
           table.name +
           QStringLiteral(" t JOIN packages p ON p.id = t.package_id LEFT JOIN newest_rejections x ON "
                          "x.file_name = '") +
           file + QStringLiteral("' AND x.idcard = t.\"idcard\" AND x.betosys = t.\"betosys\" AND ") +
           newer(QStringLiteral("x"), QStringLiteral("p")) + QStringLiteral(" WHERE ") +
           currentRow(QStringLiteral("t"), QStringLiteral("p"), file, QStringLiteral("1")) +
           QStringLiteral(" UNION ALL SELECT ") + keysOnly +
           QStringLiteral(", x.package_id, x.line_no FROM "
                          "newest_rejections x WHERE x.file_name = '") +
           file + QStringLiteral("' AND NOT ") +
           newerCarrier(QStringLiteral("x"), file, QStringLiteral("x.idcard"), QStringLiteral("x.betosys"),
                        QStringLiteral("2")) +
           QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + table.name +
           QStringLiteral(" o JOIN packages op ON op.id = o.package_id WHERE o.\"idcard\" = x.idcard AND "
                          "o.\"betosys\" = x.betosys AND op.sender = x.sender AND ") +
           currentRow(QStringLiteral("o"), QStringLiteral("op"), file, QStringLiteral("3")) + QLatin1Char(')');
}

QString latestPhotos()
{
    return QStringLiteral("latest_photos AS SELECT t.* FROM photos t JOIN packages p ON p.id = t.package_id "
                          "WHERE NOT EXISTS (SELECT 1 FROM package_persons q JOIN packages n ON n.id = q.package_id "
                          "WHERE q.idcard = t.idcard AND q.betosys = t.betosys AND ") +
           newer(QStringLiteral("n"), QStringLiteral("p")) + QLatin1Char(')');
}

// A text of our own as an SQL literal.
QString textLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Each column's Chinese title in the database itself, so a query tool shows them: the table
// column_titles in both dialects, and comments on the tables, views and columns in PostgreSQL.
QStringList titleStatements(SqlDialect dialect)
{
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS column_titles (table_name TEXT NOT NULL, column_name TEXT NOT "
                          "NULL, title TEXT NOT NULL, PRIMARY KEY (table_name, column_name))");
    sql << QStringLiteral("DELETE FROM column_titles");
    for (const ReceivingTable &table : receivingTables()) {
        QStringList rows;
        const QString view = QStringLiteral("latest_") + table.name;
        for (const QString &relation : {table.name, view})
            for (int i = 0; i < table.columns.size(); ++i)
                rows << QStringLiteral("(%1, %2, %3)")
                            .arg(textLiteral(relation), textLiteral(table.columns.at(i)),
                                 textLiteral(table.titles.at(i)));
        for (const MarkColumn &mark : latestMarkColumns())
            rows << QStringLiteral("(%1, %2, %3)")
                        .arg(textLiteral(view), textLiteral(mark.name), textLiteral(mark.title));
        sql << QStringLiteral("INSERT INTO column_titles (table_name, column_name, title) VALUES ") + rows.join(u',');
        if (dialect != SqlDialect::Postgres)
            continue;
        sql << QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(table.name, textLiteral(table.title));
        sql << QStringLiteral("COMMENT ON VIEW latest_%1 IS %2").arg(table.name, textLiteral(table.title));
        for (int i = 0; i < table.columns.size(); ++i)
            for (const QString &relation : {table.name, QStringLiteral("latest_") + table.name})
                sql << QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3")
                           .arg(relation, quotedIdentifier(table.columns.at(i)), textLiteral(table.titles.at(i)));
        for (const MarkColumn &mark : latestMarkColumns())
            sql << QStringLiteral("COMMENT ON COLUMN latest_%1.%2 IS %3")
                       .arg(table.name, mark.name, textLiteral(mark.title));
    }
    return sql;
}

} // namespace

const QList<MarkColumn> &latestMarkColumns()
{
    static const QList<MarkColumn> marks{
        {QStringLiteral("rejected_package_id"), QStringLiteral("最新数据未能拆分：数据包编号")},
        {QStringLiteral("rejected_line_no"), QStringLiteral("最新数据未能拆分：行号")}};
    return marks;
}

QStringList receivingSchemaStatements(SqlDialect dialect)
{
    const bool lite = dialect == SqlDialect::Sqlite;
    const QString id = lite ? QStringLiteral("id INTEGER PRIMARY KEY")
                            : QStringLiteral("id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    const QString bytes = lite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    const QString count = lite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");

    QStringList sql;
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS packages (") + id +
               QStringLiteral(", file_name TEXT NOT NULL, sha256 TEXT NOT NULL UNIQUE, sender TEXT NOT NULL, "
                              "stamp TEXT NOT NULL, loaded_at TEXT NOT NULL, row_count ") +
               count + QStringLiteral(" NOT NULL, rejected_count ") + count +
               QStringLiteral(" NOT NULL, photo_count INTEGER NOT NULL)");
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS package_files (package_id BIGINT NOT NULL, file_name TEXT NOT "
                          "NULL, title TEXT NOT NULL, row_count ") +
               count + QStringLiteral(" NOT NULL, rejected_count ") + count +
               QStringLiteral(" NOT NULL, PRIMARY KEY (package_id, file_name))");
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS package_persons (package_id BIGINT NOT NULL, idcard TEXT NOT "
                          "NULL, betosys TEXT NOT NULL, PRIMARY KEY (package_id, idcard, betosys))");
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS package_persons_person ON package_persons (idcard, betosys)");
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS photos (package_id BIGINT NOT NULL, name TEXT NOT NULL, "
                          "idcard TEXT, betosys TEXT, size INTEGER NOT NULL, data ") +
               bytes + QStringLiteral(" NOT NULL, PRIMARY KEY (package_id, name))");
    // JPEG bytes do not compress: trying costs the server more than storing them.
    if (!lite)
        sql << QStringLiteral("ALTER TABLE photos ALTER COLUMN data SET STORAGE EXTERNAL");
    // The views are made anew each time, so a database made by an earlier version gets the
    // current ones; the server replaces a view in place, SQLite drops it first.
    const QString createView = lite ? QStringLiteral("CREATE VIEW ") : QStringLiteral("CREATE OR REPLACE VIEW ");
    if (lite) {
        for (const ReceivingTable &table : receivingTables())
            sql << QStringLiteral("DROP VIEW IF EXISTS latest_") + table.name;
        sql << QStringLiteral("DROP VIEW IF EXISTS latest_photos")
            << QStringLiteral("DROP VIEW IF EXISTS newest_rejections");
    }

    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS rejected_lines (package_id BIGINT NOT NULL, file_name TEXT NOT "
                          "NULL, line_no INTEGER NOT NULL, reason TEXT NOT NULL, line ") +
               bytes + QStringLiteral(" NOT NULL, PRIMARY KEY (package_id, file_name, line_no))");

    // The persons of the lines above, where the line names them beyond doubt.
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS rejected_persons (package_id BIGINT NOT NULL, file_name TEXT NOT "
                          "NULL, idcard TEXT NOT NULL, betosys TEXT NOT NULL, line_no INTEGER NOT NULL, "
                          "PRIMARY KEY (package_id, file_name, line_no))");
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS rejected_persons_person ON rejected_persons (idcard, betosys)");
    // Per file and person of each sender, the newest package whose line of them could not be
    // split, and its first such line.
    sql << createView +
               QStringLiteral(
                   "newest_rejections AS SELECT r.file_name, r.idcard, r.betosys, m.sender, m.stamp, "
                   "m.id, r.package_id, r.line_no FROM rejected_persons r JOIN packages m ON m.id = r.package_id "
                   "WHERE NOT EXISTS (SELECT 1 FROM rejected_persons o JOIN packages om ON om.id = o.package_id "
                   "WHERE o.file_name = r.file_name AND o.idcard = r.idcard AND o.betosys = r.betosys AND (") +
               newer(QStringLiteral("om"), QStringLiteral("m")) +
               QStringLiteral(" OR (om.id = m.id AND o.line_no < r.line_no)))");

    for (const ReceivingTable &table : receivingTables()) {
        QString create =
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (package_id BIGINT NOT NULL");
        for (const QString &column : table.columns)
            create += QStringLiteral(", ") + quotedIdentifier(column) + QStringLiteral(" TEXT");
        sql << create + QLatin1Char(')');
        // One person's current rows are read by identity number and category in every table.
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + table.name + QStringLiteral("_person ON ") + table.name +
                   QStringLiteral(" (\"idcard\", \"betosys\")");
        sql << createView + latestView(QStringLiteral("latest_") + table.name, table);
    }
    sql << createView + latestPhotos();
    sql << titleStatements(dialect);
    return sql;
}
