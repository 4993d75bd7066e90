#pragma once

#include "shell/Prompt.h"

class MainWindow;
struct AppContext;

// The start-up check of an installation (--check-start): a start runs as usual up to the login
// window, which closes as soon as it is shown, so a script can tell a usable installation from a
// broken one without a person at the screen.

// Prompts for the check: every text goes to standard error, every question is declined and
// every file dialog cancelled, so nothing waits for an answer.
class StartCheckPrompt final : public Prompt {
public:
    void message(const QString &text) override;
    bool hint(const QString &text, bool withCancel = false) override;
    bool choose(const PromptChoice &choice) override;
    QString openFile(const QString &caption, const QString &filter, const QString &startDir = {}) override;
    QString saveFile(const QString &caption, const QString &filter, const QString &proposedPath = {}) override;
    QString chooseFolder(const QString &caption, const QString &startDir = {}) override;
};

// Runs formMain's start-up as the check and gives the program's exit status: 0 when the login
// window was shown (and closed again at once, reported on standard output) and the store passes
// the check the program runs once its window shows; 1 with the reason otherwise.
int runStartCheck(MainWindow &formMain, const AppContext &ctx);
