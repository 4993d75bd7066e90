#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the program is asked to do when started. Every option lives here, read by one parser.
struct CommandLine {
    // The installation folder the program runs on (AppDir), absolute and without a trailing separator.
    QString appDir;
    // Start up to the login window, then end with status 0 instead of waiting for a login.
    bool checkStart = false;
    // Replace the store by this backup copy and end (for an office whose program no longer starts).
    QString restoreBackup;
    // Convert this Access database of the program this one replaces into the store and end.
    QString importLegacy;
    // Show this text in a message box and end: how the menu's launcher reports a failed first start.
    QString reportFailure;
    // The help text was asked for: print it and end.
    bool helpRequested = false;
    QString helpText;
};

// true when the arguments ask for one of the commands that work on files alone
// (--restore-backup, --import-legacy), which need no display; read before Qt starts.
bool namesFileCommand(const QStringList &arguments);

// arguments[0] is the program; defaultAppDir is used when --app-dir is not given.
// Gives nullopt and a message in *error for an unknown option, a stray argument or a folder
// that does not exist.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QString &defaultAppDir, QString *error);
