#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What every command of xxcj-package is given: its own arguments (after the command name,
// without --settings), the package key from the deployment settings and the two streams.
struct CommandContext {
    QStringList arguments;
    QByteArray packageKey;
    QTextStream &out;
    QTextStream &err;
};

// Exit statuses of the tool.
enum CommandStatus {
    Done = 0,          // done, no problem found
    ProblemsFound = 1, // the package is not sound (verify), not every entry came out whole (unpack),
                       // or a package was refused or failed (load)
    CannotRun = 2,     // usage, settings, a missing package, a folder in the way, a target that cannot be used
};

// verify PACKAGE.he: every file with its title, rows and rows per category, the photos with
// their sizes, then every problem and warning.
int verifyCommand(const CommandContext &context);
// unpack PACKAGE.he FOLDER: the archive's contents into a new, owner-only FOLDER.
int unpackCommand(const CommandContext &context);
// load PACKAGE.he... --into TARGET [--sender NAME]: each package proven and loaded into the
// receiving database (an SQLite file or a postgresql:// URL), one line per package.
int loadCommand(const CommandContext &context);
