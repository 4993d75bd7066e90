#include "app/Sessions.h"

#include "app/MainWindow.h"
#include "app/StoreRestore.h"
#include "shell/AppContext.h"
#include "shell/Prompt.h"

#include <QApplication>
#include <QScreen>

int runSessions(const QString &appDir, Prompt &prompt, const std::function<void(MainWindow &)> &prepare)
{
    // The login closes before the main window opens, and a message comes between two sessions:
    // neither may end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    for (;;) {
        QString restore;
        // A store that would not open is kept beside the backups before the copy replaces it.
        bool keepCurrent = false;
        int exitCode = 0;
        {
            AppContext ctx;
            ctx.AppDir = appDir;
            ctx.prompt = &prompt;
            MainWindow formMain(ctx);
            if (prepare)
                prepare(formMain);
            switch (formMain.FormCreate()) {
            case MainWindow::StartResult::StoreFailed:
                if (formMain.pendingRestore().isEmpty())
                    return 1;
                keepCurrent = true;
                break;
            case MainWindow::StartResult::LoginCancelled:
                return 0;
            case MainWindow::StartResult::Ready:
                // Without a window manager "maximised" is only a hint: start at the screen's full size anyway.
                formMain.setGeometry(formMain.screen()->availableGeometry());
                formMain.showMaximized();
                QApplication::setQuitOnLastWindowClosed(true);
                exitCode = QApplication::exec();
                QApplication::setQuitOnLastWindowClosed(false);
                break;
            }
            restore = formMain.pendingRestore();
        }
        if (restore.isEmpty())
            return exitCode;
        QString message;
        restoreStore(appDir, restore, keepCurrent, &message);
        prompt.message(message);
    }
}
