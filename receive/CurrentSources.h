#pragma once

#include <QtGlobal>

class ReceivingTarget;

// The tables the latest_ views read their current rows through: current_persons names, per
// sender and person, the newest package that carries the person; current_exceptions the rare
// file of such a person whose line in that package could not be split, with the package whose
// rows stay current (none, maybe) and the mark. Both are kept up to date in the transaction of
// the load or removal that changes them, for the persons of that one package.

// After the package's rows, persons and rejected lines went in.
bool refreshCurrentSources(ReceivingTarget &target, qint64 packageId);
// Before the package's rows go: its persons fall back to the sender's other packages.
bool refreshCurrentSourcesWithout(ReceivingTarget &target, qint64 packageId);
// Every person anew: a database whose tables were made before these two existed.
bool fillCurrentSources(ReceivingTarget &target);
