#include "app/UMain.h"

#include "app/shell/AppContext.h"
#include "app/shell/QtPrompt.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("信息采集"));
    QApplication::setApplicationDisplayName(QStringLiteral("信息采集"));
    QApplication::setFont(mainWindowFont());
    // The login closes before the main window opens; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompt prompt;
    AppContext ctx;
    ctx.AppDir = QCoreApplication::applicationDirPath();
    ctx.prompt = &prompt;

    TFormMain formMain(ctx);
    switch (formMain.FormCreate()) {
    case TFormMain::StartResult::StoreFailed:
        return 1;
    case TFormMain::StartResult::LoginCancelled:
        return 0;
    case TFormMain::StartResult::Ready:
        break;
    }
    formMain.showMaximized();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
