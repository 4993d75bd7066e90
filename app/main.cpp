#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/StartCheck.h"
#include "app/StoreRestore.h"

#include "shell/AppContext.h"
#include "shell/QtPrompt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("信息采集"));
    // Desktops match the windows to the menu entry cn.xxcj.xxcj.desktop by this name.
    QApplication::setDesktopFileName(QStringLiteral("cn.xxcj.xxcj"));
    // No display name: Qt would append it to every window's caption ("用户登录 — 信息采集").
    QApplication::setFont(mainWindowFont());

    QString error;
    const auto options = parseCommandLine(QApplication::arguments(), QCoreApplication::applicationDirPath(), &error);
    if (!options) {
        QTextStream(stderr) << error << Qt::endl;
        return 2;
    }
    if (options->helpRequested) {
        QTextStream(stdout) << options->helpText;
        return 0;
    }
    if (!options->restoreBackup.isEmpty()) {
        QString message;
        const bool restored = RestoreStore(options->appDir, options->restoreBackup, true, &message);
        QTextStream(restored ? stdout : stderr) << message << Qt::endl;
        return restored ? 0 : 1;
    }

    // Qt's own dialogs (file and folder choosers, standard buttons) speak the operator's language.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    // The login closes before the main window opens; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompt qtPrompt;
    StartCheckPrompt checkPrompt;
    // A restore from the restore window ends the session; the store is replaced while no window
    // holds it, and the login starts afresh.
    for (;;) {
        QString restore;
        int exitCode = 0;
        {
            AppContext ctx;
            ctx.AppDir = options->appDir;
            ctx.prompt = options->checkStart ? static_cast<Prompt *>(&checkPrompt) : &qtPrompt;

            MainWindow formMain(ctx);
            if (options->checkStart)
                return runStartCheck(formMain);
            switch (formMain.FormCreate()) {
            case MainWindow::StartResult::StoreFailed:
                return 1;
            case MainWindow::StartResult::LoginCancelled:
                return 0;
            case MainWindow::StartResult::Ready:
                break;
            }
            // Without a window manager "maximised" is only a hint: start at the screen's full size anyway.
            formMain.setGeometry(formMain.screen()->availableGeometry());
            formMain.showMaximized();
            QApplication::setQuitOnLastWindowClosed(true);
            exitCode = app.exec();
            // The message between two sessions must not end the program when it closes.
            QApplication::setQuitOnLastWindowClosed(false);
            restore = formMain.pendingRestore();
        }
        if (restore.isEmpty())
            return exitCode;
        QString message;
        RestoreStore(options->appDir, restore, false, &message);
        qtPrompt.message(message);
    }
}
