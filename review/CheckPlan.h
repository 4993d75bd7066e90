#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>
#include <utility>
#include <vector>

class Store;

// What the data check reads, and in which order; the benchmark runs the same statements.

// A person as the person list index holds it.
struct ScopePerson {
    qint64 ryid = 0;
    int rclx = 0;
    QString idCard; // trimmed, as are name and birth's text
    QString name;
    QDate birth;
    bool changed = false; // has a change record; only asked for when the check takes the changed persons
};

// The statement that reads one category's persons (one "?": the RCLX) from the person list
// index alone, the wide rows untouched.
QString scopePersonsSql(bool askChanged);

// Every person of the categories in scope ("(1,3)"), by category and RYID.
std::optional<QList<ScopePerson>> readScopePersons(Store &store, const QString &categoryScope, bool askChanged,
                                                   QString *error);

// The persons of ryids wherever they stand, by their row in t_jbqk; a number without a row is left out.
std::optional<QList<ScopePerson>> readPersonsByRyid(Store &store, const QList<qint64> &ryids, QString *error);

// One read of the check: a table through the checked persons' entries in its RYID index
// (temp.export_persons holds them), or a stretch of its rows by rowid when whole tables are read.
struct CheckRead {
    QString table;
    bool scan = false;
    qint64 firstRowid = 0;
    qint64 lastRowid = 0;

    QString sql() const;         // every column of the rows
    QVariantList values() const; // for the "?" of sql()
};

// Whether the rows of this many persons are read more cheaply by passes over whole tables in
// rowid order than through the person indexes: from half of all persons up.
bool readsWholeTables(Store &store, qsizetype persons);

// The rowids first to last in stretches of span (the last one shorter): the bounds of each.
// Rowids may be negative and the whole range of 64 bits apart.
std::vector<std::pair<qint64, qint64>> rowidStretches(qint64 first, qint64 last, quint64 span);

// The reads over t_jbqk and every sub-record table for a check of `checked` persons: the whole
// tables once the checked persons are half of all or more, else the checked persons' rows.
std::optional<std::vector<CheckRead>> plannedReads(Store &store, qsizetype checked, QString *error);
