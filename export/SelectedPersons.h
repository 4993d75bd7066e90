#pragma once

#include <QList>
#include <QString>

#include <optional>

class Store;

// The persons of a package, fixed when the operator confirms the selection: a save or a new
// person during the export changes neither the package nor its parts. Every connection that
// reads for the package holds the same list in its temporary table temp.export_persons.

// RYIDs of the candidates of the filter (exportFilter) in the scope, ascending, read through
// the person list index. nullopt when the store cannot answer.
std::optional<QList<qint64>> candidatePersons(Store &store, const QString &candidateFilter,
                                              const QString &categoryScope);

// (Re)creates temp.export_persons on this connection with exactly these RYIDs.
bool storeSelectedPersons(Store &store, const QList<qint64> &ryids);
void dropSelectedPersons(Store &store);
// A part of them, for a file written in parts: temp.export_part.
bool storePartPersons(Store &store, const QList<qint64> &ryids);

// The filter every statement of the package carries once the selection is confirmed:
// candidateFilter + " and RYID in (select RYID from temp.export_persons)". It selects the rows
// PersonFilter selects once the marks are stored, in the same order.
QString selectedPersonFilter(const QString &candidateFilter);
// The same over the part in temp.export_part: the same plan, so the part's rows come in the
// order they have among all of the persons' rows.
QString selectedPartFilter(const QString &candidateFilter);
