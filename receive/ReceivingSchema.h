#pragma once

#include <QString>
#include <QStringList>

// The two databases a receiving office loads into.
enum class SqlDialect { Sqlite, Postgres };

// The columns a latest_ view has after its table's: the package and line number of the
// person's newest line when it could not be split (the rows are then the previous ones).
struct MarkColumn {
    QString name;
    QString title;
};
const QList<MarkColumn> &latestMarkColumns();

// Everything the loader needs, each statement safe to run again on an existing database:
// packages, package_files, package_persons, photos, rejected_lines, one table per file of
// the file set, the current sources and the latest_<table> views.
QStringList receivingSchemaStatements(SqlDialect dialect);
// The tables holding rows of a package by its package_id, each with an index that finds them.
QStringList packageRowTables();
