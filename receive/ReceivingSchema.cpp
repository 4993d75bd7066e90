#include "receive/ReceivingSchema.h"

#include "receive/ReceivingTables.h"
#include "store/Schema.h"

namespace {

// The rows of a person in table are current when they come from the person's current package
// (current_persons), unless that package's line of them in the table's file could not be
// split: then the rows of the package current_exceptions names are, marked, or, with none, the
// key columns and the mark alone. Rows that name no person are always current.
QString latestView(const QString &view, const ReceivingTable &table)
{
    const QString file = QLatin1Char('\'') + table.fileName + QLatin1Char('\'');
    QString keysOnly = QStringLiteral("e.rejected_package_id");
    for (const QString &column : table.columns) {
        keysOnly += column == QLatin1String("idcard")    ? QStringLiteral(", e.idcard")
                    : column == QLatin1String("betosys") ? QStringLiteral(", e.betosys")
                                                         : QStringLiteral(", NULL");
    }
    const QString marks = QStringLiteral("e.rejected_package_id AS %1, e.rejected_line_no AS %2")
                              .arg(latestMarkColumns().at(0).name, latestMarkColumns().at(1).name);
    const QString noMarks = QStringLiteral("CAST(NULL AS BIGINT), CAST(NULL AS INTEGER)");
    return view + QStringLiteral(" AS SELECT t.*, ") + marks + QStringLiteral(" FROM current_exceptions e JOIN ") +
           table.name +
           QStringLiteral(" t ON t.package_id = e.package_id AND t.\"idcard\" = e.idcard AND t.\"betosys\" = "
                          "e.betosys WHERE e.file_name = ") +
           file + QStringLiteral(" UNION ALL SELECT t.*, ") + noMarks + QStringLiteral(" FROM ") + table.name +
           QStringLiteral(" t JOIN current_persons c ON c.idcard = t.\"idcard\" AND c.betosys = t.\"betosys\" AND "
                          "c.package_id = t.package_id WHERE NOT EXISTS (SELECT 1 FROM current_exceptions x WHERE "
                          "x.file_name = ") +
           file +
           QStringLiteral(" AND x.idcard = c.idcard AND x.betosys = c.betosys AND x.sender = c.sender) UNION ALL "
                          "SELECT ") +
           keysOnly +
           QStringLiteral(", e.rejected_package_id, e.rejected_line_no FROM current_exceptions e WHERE "
                          "e.file_name = ") +
           file + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + table.name +
           QStringLiteral(" o WHERE o.package_id = e.package_id AND o.\"idcard\" = e.idcard AND o.\"betosys\" = "
                          "e.betosys) UNION ALL SELECT t.*, ") +
           noMarks + QStringLiteral(" FROM ") + table.name +
           QStringLiteral(" t WHERE t.\"idcard\" IS NULL OR t.\"betosys\" IS NULL");
}

// A photo is current unless a package of its sender newer than its own carries its person.
QString latestPhotos()
{
    return QStringLiteral("latest_photos AS SELECT t.* FROM photos t JOIN packages p ON p.id = t.package_id LEFT JOIN "
                          "current_persons c ON c.idcard = t.idcard AND c.betosys = t.betosys AND c.sender = p.sender "
                          "LEFT JOIN packages n ON n.id = c.package_id WHERE n.id IS NULL OR n.stamp < p.stamp OR "
                          "(n.stamp = p.stamp AND n.id <= p.id)");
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
    // Where the latest_ views take each person's current rows from, kept by the load and the
    // removal (CurrentSources): a person is looked up by identity number and category.
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS current_persons (idcard TEXT NOT NULL, betosys TEXT NOT NULL, "
                          "sender TEXT NOT NULL, package_id BIGINT NOT NULL, PRIMARY KEY (idcard, betosys, sender))");
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS current_exceptions (file_name TEXT NOT NULL, idcard TEXT NOT "
                          "NULL, betosys TEXT NOT NULL, sender TEXT NOT NULL, package_id BIGINT, rejected_package_id "
                          "BIGINT NOT NULL, rejected_line_no INTEGER NOT NULL, PRIMARY KEY (idcard, betosys, sender, "
                          "file_name))");
    // A person's photos are read by identity number and category too.
    sql << QStringLiteral("CREATE INDEX IF NOT EXISTS photos_person ON photos (idcard, betosys)");

    for (const ReceivingTable &table : receivingTables()) {
        QString create =
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (package_id BIGINT NOT NULL");
        for (const QString &column : table.columns)
            create += QStringLiteral(", ") + quotedIdentifier(column) + QStringLiteral(" TEXT");
        sql << create + QLatin1Char(')');
        // One person's current rows are read by identity number and category in every table,
        // and matched with the package they are current from; taking a load back deletes by
        // package. The index of an earlier version without the package is replaced.
        sql << QStringLiteral("DROP INDEX IF EXISTS ") + table.name + QStringLiteral("_person");
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + table.name + QStringLiteral("_person_package ON ") +
                   table.name + QStringLiteral(" (\"idcard\", \"betosys\", package_id)");
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + table.name + QStringLiteral("_package ON ") +
                   table.name + QStringLiteral(" (package_id)");
        sql << createView + latestView(QStringLiteral("latest_") + table.name, table);
    }
    sql << createView + latestPhotos();
    // What the views of an earlier version read through.
    if (!lite)
        sql << QStringLiteral("DROP VIEW IF EXISTS newest_rejections");
    sql << titleStatements(dialect);
    return sql;
}

QStringList packageRowTables()
{
    QStringList tables{QStringLiteral("photos"), QStringLiteral("package_persons"), QStringLiteral("rejected_lines"),
                       QStringLiteral("rejected_persons"), QStringLiteral("package_files")};
    for (const ReceivingTable &table : receivingTables())
        tables.append(table.name);
    return tables;
}
