#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

// What every command of xxcj-package is given: its arguments without the options, the
// options it was given (name without "--" -> value, "" for a switch), the package key from
// the deployment settings (for the commands that read packages) and the two streams.
struct CommandContext {
    QStringList arguments;
    QMap<QString, QString> options;
    QByteArray packageKey;
    QTextStream &out;
    QTextStream &err;

    bool has(const QString &option) const { return options.contains(option); }
    QString option(const QString &name) const { return options.value(name); }
};

// Exit statuses of the tool.
enum CommandStatus {
    Done = 0,          // done, no problem found
    ProblemsFound = 1, // the package is not sound (verify), not every entry came out whole (unpack),
                       // a package was refused or failed (load), nothing to remove (remove)
    CannotRun = 2,     // usage, settings, a missing package, a folder in the way, a target that cannot be used
};

int verifyCommand(const CommandContext &context);
int unpackCommand(const CommandContext &context);
int loadCommand(const CommandContext &context);
int packagesCommand(const CommandContext &context);
int sendersCommand(const CommandContext &context);
int removeCommand(const CommandContext &context);
int exportCommand(const CommandContext &context);
