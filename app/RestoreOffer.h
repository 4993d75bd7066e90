#pragma once

#include "store/Backups.h"

#include <QString>

class Prompt;

// The offer of the newest proven backup, for a store that will not open at start and for one the
// check finds damaged alike: what is wrong in one sentence, the copy by its time, and 恢复 /
// 以后再说 with 以后再说 the default. advice follows the question in the box; details (and the
// copy's path with the command that restores it without the window) are folded away.
// true when 恢复 was chosen.
bool offerRestore(Prompt &prompt, const QString &problem, const BackupInfo &backup, const QString &advice,
                  const QString &details);

// The command that restores backupFile when the program no longer starts.
QString restoreCommand(const QString &backupFile);
