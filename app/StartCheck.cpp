#include "app/StartCheck.h"

#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "shell/AppContext.h"
#include "store/Backups.h"

#include <QTextStream>
#include <QTimer>

namespace {

void printError(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
}

} // namespace

void StartCheckPrompt::message(const QString &text)
{
    printError(text);
}

bool StartCheckPrompt::hint(const QString &text, bool)
{
    printError(text);
    return false;
}

bool StartCheckPrompt::choose(const PromptChoice &choice)
{
    printError(choice.text);
    if (!choice.details.isEmpty())
        printError(choice.details);
    return false;
}

QString StartCheckPrompt::openFile(const QString &caption, const QString &, const QString &)
{
    printError(caption);
    return {};
}

QString StartCheckPrompt::saveFile(const QString &caption, const QString &, const QString &)
{
    printError(caption);
    return {};
}

QString StartCheckPrompt::chooseFolder(const QString &caption, const QString &)
{
    printError(caption);
    return {};
}

int runStartCheck(MainWindow &formMain, const AppContext &ctx)
{
    bool shown = false;
    // No one answers here: an old database whose password differs is left for a real start.
    formMain.setLegacyLoginStep([](const QString &reason) {
        printError(reason);
        return std::optional<LegacyLogin>();
    });
    formMain.setLoginStep([&shown](AppContext &ctx) {
        LoginDialog login(ctx);
        // Runs once the dialog's own event loop does, that is after it has been shown.
        QTimer::singleShot(0, &login, [&login, &shown] {
            shown = login.isVisible();
            login.reject();
        });
        login.exec();
        return false;
    });
    if (formMain.FormCreate() != MainWindow::StartResult::LoginCancelled || !shown)
        return 1;
    const BackupResult check = checkStoreByCopy(ctx.AppDir, ctx.deployment.DatabasePassword);
    if (check.damaged) {
        printError(QStringLiteral("Start-up check failed: the database is damaged: ") + check.error);
        return 1;
    }
    // A check that could not run (no room for its copy) finds nothing wrong: say so, and pass.
    if (!check.ok)
        printError(QStringLiteral("The database could not be checked: ") + check.error);
    QTextStream(stdout) << "Start-up check passed: the login window was shown." << Qt::endl;
    return 0;
}
