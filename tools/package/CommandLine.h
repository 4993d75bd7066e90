#pragma once

#include "tools/package/PackageCommands.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct OptionSpec {
    QString name;  // without "--"
    QString value; // what its value is, as the help shows it; empty for a switch
    QString help;
    bool required = false;
};

// One command of the tool, as its help describes it and its parser takes it.
struct CommandSpec {
    QString name;
    QString synopsis; // the arguments after the command's name
    QString summary;
    QList<OptionSpec> options;
    int minArguments = 0;
    int maxArguments = 0;  // -1: no limit
    bool needsKey = false; // reads packages: takes the deployment settings
    QStringList examples;
    int (*run)(const CommandContext &) = nullptr;
};

const QList<CommandSpec> &commandSpecs();
const CommandSpec *commandSpec(const QString &name);

// The tool's help (every command with its synopsis) and one command's (every option, examples).
QString toolHelp();
QString commandHelp(const CommandSpec &spec);

struct ParsedCommand {
    QStringList arguments;
    QMap<QString, QString> options;
    bool help = false;
};

// The command's arguments and options; std::nullopt with *error set for an unknown option,
// an option without its value, or too few or too many arguments. "--name=value" is taken too;
// after "--" everything is an argument.
std::optional<ParsedCommand> parseCommand(const CommandSpec &spec, const QStringList &words, QString *error);
