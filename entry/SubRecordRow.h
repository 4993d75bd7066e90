#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Store;

// One sub-record row to write, as plain values: a new row is inserted, a stored one updated by
// its SerialID. The SerialID column itself is never written.
struct SubRecordRow {
    QString table;
    QStringList columns;            // every column after SerialID, in table order
    QVariantList values;            // one per column
    std::optional<qint64> serialId; // the stored row's; nothing for a new row
};

// Writes the row; answers the SerialID it has in the store (the new one for an insert), or
// nothing with *error set to the store's message.
std::optional<qint64> writeSubRecordRow(Store &store, const SubRecordRow &row, QString *error);
