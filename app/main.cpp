#include "app/CommandLine.h"
#include "app/LegacyConversion.h"
#include "app/MainWindow.h"
#include "app/Sessions.h"
#include "app/StartCheck.h"
#include "app/StoreRestore.h"

#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/QtPrompt.h"
#include "store/CoreDumps.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <memory>

namespace {

bool displayReachable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    keepSecretsOutOfCoreDumps();
    // The commands that only work on the installation's files need no display: an office runs
    // them where the program itself no longer starts, or before it ever has.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QString::fromLocal8Bit(argv[i]));
    const bool fileCommand = namesFileCommand(rawArguments);
    std::unique_ptr<QCoreApplication> app;
    if (fileCommand) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // The check of an installation runs where no display is too, its login window off screen.
        if (rawArguments.contains(QLatin1String("--check-start")) && !displayReachable())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        // Desktops match the windows to the menu entry cn.xxcj.xxcj.desktop by this name.
        QApplication::setDesktopFileName(QStringLiteral("cn.xxcj.xxcj"));
        // No display name: Qt would append it to every window's caption ("用户登录 — 信息采集").
        QApplication::setFont(mainWindowFont());
    }
    QCoreApplication::setApplicationName(QStringLiteral("信息采集"));

    QString error;
    const auto options = parseCommandLine(QCoreApplication::arguments(), QCoreApplication::applicationDirPath(), &error);
    if (!options) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    if (fileCommand != (!options->restoreBackup.isEmpty() || !options->importLegacy.isEmpty())) {
        QTextStream(stderr) << "The options could not be told apart; give each of them once, as --option value."
                            << Qt::endl;
        return 2;
    }
    if (options->helpRequested) {
        QTextStream(stdout) << options->helpText;
        return 0;
    }
    if (!options->reportFailure.isEmpty()) {
        QTextStream(stderr) << options->reportFailure << Qt::endl;
        // Without a screen nobody could close the box.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QtPrompt().message(options->reportFailure);
        return 1;
    }
    if (!options->restoreBackup.isEmpty()) {
        QString message;
        const bool restored = restoreStore(options->appDir, options->restoreBackup, true, &message);
        QTextStream(restored ? stdout : stderr) << message << Qt::endl;
        return restored ? 0 : 1;
    }
    if (!options->importLegacy.isEmpty()) {
        QString message;
        QTextStream out(stdout);
        const bool converted = convertLegacyStore(
            options->appDir, options->importLegacy, PasswordCost{}, &askLegacyLoginOnTerminal,
            [&](const QString &line) {
                LogToPane(options->appDir, line, nullptr);
                out << line << Qt::endl;
            },
            &message, terminalProgress());
        QTextStream(converted ? stdout : stderr) << message << Qt::endl;
        return converted ? 0 : 1;
    }

    // Qt's own dialogs (file and folder choosers, standard buttons) speak the operator's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QtPrompt qtPrompt;
    if (!options->checkStart)
        return runSessions(options->appDir, qtPrompt);

    // The login closes before the main window opens; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    StartCheckPrompt checkPrompt;
    AppContext ctx;
    ctx.AppDir = options->appDir;
    ctx.prompt = &checkPrompt;
    MainWindow formMain(ctx);
    return runStartCheck(formMain, ctx);
}
