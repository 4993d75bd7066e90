#pragma once

#include "store/DeploymentSettings.h"
#include "store/legacy/LegacyImport.h"

#include <QString>

#include <functional>

// Converts the Access database accessFile of the program this one replaces into
// AppDir/LocalRes.dll, for the start (when LocalRes.dll is such a file) and for the command
// "--import-legacy <file>". Refused while another copy of the program runs. Every line of the
// report, or the reason of a failure, goes to log (and with it to the day's log); cost is the
// work factor of the password hashes. true when converted; *message says what happened.
bool convertLegacyStore(const QString &appDir, const QString &accessFile, const PasswordCost &cost,
                        const LegacyLoginAsk &askLogin, const std::function<void(const QString &)> &log,
                        QString *message, const LegacyProgress &progress = {});

// For the command line: the share converted so far on standard error, when that is a terminal.
LegacyProgress terminalProgress();

// For the command line: asks for an account of the file on the terminal, the password without
// echo; nullopt when standard input is no terminal or nothing was entered.
std::optional<LegacyLogin> askLegacyLoginOnTerminal(const QString &reason);
