#pragma once

#include <QString>

// A question with two named answers and details folded away under the box's "详细信息".
struct PromptChoice {
    QString text;
    QString details;
    QString accept;  // the button that says yes
    QString decline; // the default button, so a stray Return or Esc declines
};

// Every message box and file dialog of the program goes through this seam, so tests can
// script the answers and check the exact texts an operator would have seen.
class Prompt {
public:
    virtual ~Prompt() = default;

    // Plain box with the application's title and one OK button.
    virtual void message(const QString &text) = 0;
    // Box captioned "提示" with OK (and Cancel when withCancel). true when OK was chosen.
    virtual bool hint(const QString &text, bool withCancel = false) = 0;
    // The "提示" box with OK and Cancel where Cancel is the default, for a question whose OK
    // cannot be taken back: a stray Enter then answers no. true when OK was chosen.
    virtual bool confirm(const QString &text) { return hint(text, true); }
    // Box captioned "提示" with the two answers of choice. true when choice.accept was chosen.
    virtual bool choose(const PromptChoice &choice) = 0;
    // File dialogs; an empty result means the operator cancelled.
    virtual QString openFile(const QString &caption, const QString &filter, const QString &startDir = {}) = 0;
    // Asks before overwriting an existing file.
    virtual QString saveFile(const QString &caption, const QString &filter, const QString &proposedPath = {}) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &startDir = {}) = 0;
};
