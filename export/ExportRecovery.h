#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct AppContext;
struct PackageManifest;
class QLockFile;
class Store;

// How an export hands its change records over to its package, and how an export that was
// cut off (a crash, a kill, a power cut) is finished or undone the next time.
//
// While a package is on its way its persons' chgrecord rows carry pendingChangeMark(); just
// before encryption the package path and what it must contain are recorded in config. The
// package is proven before those rows go; until then they can always become plain change
// records again. Nothing here knows a widget.
namespace exportrecovery {

// The marker chgrecord rows of a package carry while it is on its way.
QString pendingChangeMark();

// The change records of the package's persons, as they stand, go with it: they carry
// pendingChangeMark() from now on, and a save afterwards adds a fresh one (MarkChanged looks
// for "RYXX" only). Run on a writing connection of its own before anything of the package is
// read, in paced steps, so a save in the window waits a step at most. A save is one
// transaction with its change record: it either comes before its person's step, and so before
// the package reads it, or after, with a fresh record. On false some records may carry the
// mark already; undoPackage turns them back.
bool takeChangeRecords(Store &store, const QList<qint64> &persons);
// The marks of a package that did not go out become plain change records again (one row
// per person: a save meanwhile may have added a fresh one); the package record goes too.
bool undoPackage(Store &store);
// The package went out: its change records and its record go, in one transaction.
bool completePackage(Store &store);
// Records the package before its encryption begins.
bool recordPackage(Store &store, const QString &packagePath, const PackageManifest &contents);

struct RecordedPackage {
    QString packagePath;
    std::unique_ptr<PackageManifest> contents; // null when the record cannot be read
};
std::optional<RecordedPackage> recordedPackage(Store &store);

// Removes what an interrupted export left in exportDir: work folders and archives named by a
// 14-digit stamp and temporary package files. Gives the names removed.
QStringList removeLeftovers(const QString &exportDir);

// Held by the program that exports for as long as its export runs, so a second copy of the
// program on the same database neither starts one too nor clears away the first one's files.
// nullptr when another running program holds it.
std::unique_ptr<QLockFile> takeExportLock(const Store &store);

// At start-up and before every export: a recorded package is finished when it exists and
// proves ("上次导出的数据包已完成：<path>"), otherwise it is removed and its marks become plain
// change records; marks without a record are undone; leftovers are removed with a pane line.
// Does nothing while another program's export holds the lock. lockHeld: the caller has it.
void finishInterruptedExport(AppContext &ctx, bool lockHeld = false);

} // namespace exportrecovery
