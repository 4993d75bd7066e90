#pragma once

#include "store/DeploymentSettings.h"
#include "store/legacy/AccessFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Converts an Access LocalRes.dll of the program this one replaces into the program's store,
// once. The new store is written under a temporary name, proven (opened with the key,
// quick_check, the row count of every table equal to the file's) and only then renamed to
// AppDir/LocalRes.dll; the Access file is kept as Backup/LocalRes-access-<stamp>.mdb. A failure
// at any step leaves the Access file as it was and no store behind.

struct LegacyTableReport {
    QString name;
    qint64 read = 0;
    qint64 written = 0;
    bool missingInFile = false;   // created empty: the file has no such table
    QStringList defaultedColumns; // the file lacks them: the schema's default
    QStringList droppedColumns;   // the schema does not know them: left out
};

struct LegacyImportReport {
    QString source;
    AccessFormat format = AccessFormat::Jet4;
    QString keptAs;              // the Access file's copy in Backup/
    QString reportFile;          // this report as text, beside the copy
    QString replacedStoreKeptAs; // an empty store the conversion replaced, as its backup copy
    QList<LegacyTableReport> tables;
    QStringList droppedTables; // the schema does not know them: left out
    qint64 photosFound = 0;
    QStringList photosMissing; // "<RYID> <XM>: <ZPWJ>"
    int accountsConverted = 0; // scrambled passwords replaced by the hash
    bool ownerByLogin = false; // the header's password differed; an account of the file confirmed

    // The lines for the pane, the day's log and the text file.
    QStringList lines() const;
};

// An account of the file to confirm that the office converts its own file.
struct LegacyLogin {
    QString loginCode;
    QString password;
};
// Asked when the file's database password differs from DatabasePassword; reason says why.
// nullopt when the operator declines.
using LegacyLoginAsk = std::function<std::optional<LegacyLogin>(const QString &reason)>;
// Rows converted so far of about total; for a progress display.
using LegacyProgress = std::function<void(qint64 done, qint64 total)>;

struct LegacyImportResult {
    bool ok = false;
    QString error; // why nothing was converted
    LegacyImportReport report;
};

// Converts accessFile into AppDir/LocalRes.dll. The caller holds the installation's exclusive
// lock. accessFile is AppDir/LocalRes.dll itself (converted in place) or another file, which is
// then left where it is; an existing store at AppDir/LocalRes.dll that holds persons is refused,
// an empty one is kept as a backup copy first.
LegacyImportResult importLegacyStore(const QString &appDir, const QString &accessFile,
                                     const DeploymentSettings &settings, const LegacyLoginAsk &askLogin = {},
                                     const LegacyProgress &progress = {});

// AppDir/LocalRes.dll.import: the store being written; whatever a killed conversion left there
// is removed by the next one.
QString legacyImportTemporary(const QString &appDir);
