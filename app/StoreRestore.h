#pragma once

#include <QString>

// Replaces AppDir/LocalRes.dll by the backup copy backupFile, for the restore window (after the
// session has closed the store) and for the command "--restore-backup <file>".
// Refused while another copy of the program has the store open. With keepCurrent, the store
// being replaced is kept first: as a proven backup, or, when it cannot be copied that way
// (a damaged store), as the file itself under Backup/. The outcome goes to the day's log.
// true when the store was replaced; *message says what happened either way.
bool restoreStore(const QString &appDir, const QString &backupFile, bool keepCurrent, QString *message);
