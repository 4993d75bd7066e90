#pragma once

#include "store/DeploymentSettings.h"
#include "store/Schema.h"
#include "tests/support/JetWriter.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// The Access database of the program this one replaces, as its offices hold it: every table
// of the schema, declared the way Access declares them (text(n) as Text of n characters, a
// text without length as Text(255), memos as Memo, integers as Long, SerialID as an
// autonumber, booleans as Yes/No, dates as Date/Time).

// The Jet columns of a schema table, in its column order.
QList<JetWriter::Column> legacyColumns(const TableDef &table);

// Adds every schema table to jet, in schema order; the table numbers are their positions in
// schemaTables(). false with jet.errorString() when one cannot be added.
bool addLegacyTables(JetWriter &jet);

// The scrambled account password as the old program stored it in yhxx.Passwd: the scrambled
// GBK bytes read back as GBK text. Empty when those bytes are no text that reads back to them
// (the offsets of the pair and the password do not allow it).
QString legacyPassword(const QString &password, OffsetPair pair);

// The values of a yhxx row by column: an account with every permission, or with account
// management only, as the old program's built-in admin had.
QList<std::pair<QString, QVariant>> legacyAccount(const QString &login, const QString &storedPassword,
                                                  const QString &userName, const QString &role, bool everything);

// The rows of one table, values in the table's column order (null QVariant for NULL).
struct LegacyTable {
    QString name;
    QList<QVariantList> rows;    // what a reader must see, in file order
    QList<QVariantList> deleted; // stored deleted, which no reader may see
};

// A small database chosen to catch conversion faults: Chinese, Latin and mixed text in both of
// Jet's text forms, text at its column's full length, quotes, commas and line breaks, NULL
// next to empty text, a memo of more than 4 KB on a chain of long-value pages and memos on
// one long-value page and inline, dates with and without a time of day, the zero date
// 1899-12-30, the extreme 32-bit integers, Yes/No both ways, SerialID numbers with gaps, a
// deleted person and a deleted sub-record, accounts whose passwords are scrambled with the
// settings' AccountOffsetPair (admin with AdminInitialPassword), a Windows photo path, and
// tables left empty. Every schema table is listed, in schema order.
QList<LegacyTable> legacyFixture(const DeploymentSettings &settings);

// Writes tables (each a schema table) as a Jet 4 file at path with the Jet database password.
bool writeLegacyDatabase(const QString &path, const QString &password, const QList<LegacyTable> &tables,
                         QString *error = nullptr);
