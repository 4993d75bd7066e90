#pragma once

#include "store/Store.h"

#include <QList>
#include <QString>
#include <QStringList>

// One column as the database declares it.
struct ColumnDef {
    QString name;
    QString declType;     // as the database reports it: TEXT(20), TEXT, MEMO TEXT, INTEGER, BOOLEAN, DATE, DATETIME
    ColumnKind kind;      // what declType tells (a memo is Text)
    int length = 0;       // declared length of a text column; 0 when unstated
    QString defaultValue; // SQL default expression; empty when none

    bool isMemo() const { return declType.startsWith(QLatin1String("MEMO")); }
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns; // in table order, key columns included
    bool hasSerialId = false; // sub-record tables: SerialID is the row identity

    QStringList columnNames() const;
    // nullptr when the table has no such column; ignores letter case.
    const ColumnDef *column(const QString &columnName) const;
};

// Every table of the database, system tables first, then t_jbqk, then the sub-record tables.
const QList<TableDef> &schemaTables();
// nullptr for an unknown table; ignores letter case.
const TableDef *schemaTable(const QString &tableName);
// Column names of a table in order; empty for an unknown table.
QStringList schemaColumnNames(const QString &tableName);
// The 28 sub-record tables, in the order of schemaTables().
QStringList subRecordTableNames();
// A table or column name in double quotes (an inner quote doubled), as the statements built
// from the schema and the receiving side's write it.
QString quotedIdentifier(const QString &identifier);

// Why the store cannot serve the program: the first table other than a sub-record table
// that is missing, or the first of its columns it lacks. Empty when all are there.
QString schemaProblem(Store &store);

// Creates every table and index on an empty database, all in one transaction.
bool createSchema(Store &store, QString *error = nullptr);

// Creates the indexes an existing store lacks (a store made by an older version), in one
// transaction; the tables and their rows stay as they are. false with the first error.
bool ensureIndexes(Store &store, QString *error = nullptr);

// The condition on t_jbqk, with the category code as its one value, under which a person list
// reads its category through the list index (RYID order).
QString categoryListCondition();
