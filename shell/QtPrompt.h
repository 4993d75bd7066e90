#pragma once

#include "shell/Prompt.h"

// The production prompts: Qt's message boxes and dialogs, parented to the active window.
class QtPrompt final : public Prompt {
public:
    void message(const QString &text) override;
    bool hint(const QString &text, bool withCancel = false) override;
    QString openFile(const QString &caption, const QString &filter, const QString &startDir = {}) override;
    QString saveFile(const QString &caption, const QString &filter, const QString &proposedPath = {}) override;
    QString chooseFolder(const QString &caption, const QString &startDir = {}) override;
};
