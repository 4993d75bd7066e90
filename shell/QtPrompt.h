#pragma once

#include "shell/Prompt.h"

// The production prompts: Qt's message boxes and dialogs, parented to the active window.
// A message box has a fixed border with only the system menu (its close box), and is at least
// wide enough to show its whole title.
class QtPrompt final : public Prompt {
public:
    void message(const QString &text) override;
    bool hint(const QString &text, bool withCancel = false) override;
    bool confirm(const QString &text) override;
    bool choose(const PromptChoice &choice) override;
    QString openFile(const QString &caption, const QString &filter, const QString &startDir = {}) override;
    QString saveFile(const QString &caption, const QString &filter, const QString &proposedPath = {}) override;
    QString chooseFolder(const QString &caption, const QString &startDir = {}) override;
};
