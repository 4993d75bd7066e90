/*
 * Turns the program's arguments into a CommandLine, or into an error text for the caller to
 * present. parseCommandLine() does the full parse and checks the installation folder.
 * namesFileCommand() is a lighter scan of the raw arguments that needs neither a valid command
 * line nor an existing folder.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

// Returns nullopt on failure, with the reason in *error, so error must not be null. On success
// *error is left untouched.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QString &defaultAppDir, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("信息采集: collects the personnel records of talents."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption appDir(
        QStringLiteral("app-dir"),
        QStringLiteral("Run on the installation folder <folder> (deployment.ini, LocalRes.dll, docs/) "
                       "instead of the program's own folder."),
        QStringLiteral("folder"));
    const QCommandLineOption checkStart(
        QStringLiteral("check-start"),
        QStringLiteral("Start up to the login window, then end with status 0; messages go to standard error."));
    const QCommandLineOption restoreBackup(
        QStringLiteral("restore-backup"),
        QStringLiteral("Replace the database by the backup copy <file> and end; refused while the program runs."),
        QStringLiteral("file"));
    const QCommandLineOption importLegacy(
        QStringLiteral("import-legacy"),
        QStringLiteral("Convert the old program's Access database <file> into the database and end; "
                       "refused while the program runs."),
        QStringLiteral("file"));
    const QCommandLineOption reportFailure(
        QStringLiteral("report-failure"),
        QStringLiteral("Show <text> in a message box and end with status 1 (a start from the menu has no terminal)."),
        QStringLiteral("text"));
    parser.addOption(appDir);
    parser.addOption(checkStart);
    parser.addOption(restoreBackup);
    parser.addOption(importLegacy);
    parser.addOption(reportFailure);

    // parse() only reports, whereas QCommandLineParser::process() would print the message and end
    // the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return std::nullopt;
    }

    CommandLine result;
    // Answered before the folder is checked, so help is available even when the installation
    // folder is missing. The other fields keep their defaults.
    if (parser.isSet(help)) {
        result.helpRequested = true;
        result.helpText = parser.helpText();
        return result;
    }
    result.checkStart = parser.isSet(checkStart);
    // value() gives an empty string for an option that was not passed.
    result.restoreBackup = parser.value(restoreBackup);
    result.importLegacy = parser.value(importLegacy);
    result.reportFailure = parser.value(reportFailure);
    // isSet() tells an absent option from an empty one: "--app-dir=" is refused below instead of
    // falling back to the default folder.
    const QString folder = parser.isSet(appDir) ? parser.value(appDir) : defaultAppDir;
    // A folder that is missing would only surface later as a database failure with a misleading reason.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("The installation folder '%1' does not exist.").arg(folder);
        return std::nullopt;
    }
    // Made absolute, so a relative folder keeps its meaning if the working directory changes
    // later.
    result.appDir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return result;
}

bool namesFileCommand(const QStringList &arguments)
{
    // Starts at 1, as the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return false;
        // Both spellings count, "--restore-backup file" and "--restore-backup=file". The added "="
        // keeps a longer name with the same beginning from matching.
        for (const QLatin1String option : {QLatin1String("--restore-backup"), QLatin1String("--import-legacy")}) {
            if (argument == option || argument.startsWith(option + QLatin1Char('=')))
                return true;
        }
        // The value of an option that takes one is no option itself.
        if (argument == QLatin1String("--app-dir"))
            ++i;
    }
    return false;
}
