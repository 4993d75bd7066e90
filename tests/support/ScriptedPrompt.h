#pragma once

#include "shell/Prompt.h"

#include <QGuiApplication>
#include <QQueue>
#include <QStringList>

// Records every prompt and answers from queues. Unscripted questions answer OK, unscripted
// choices their default (decline), unscripted file dialogs "cancelled" (empty text).
class ScriptedPrompt final : public Prompt {
public:
    struct Shown {
        QString kind; // "message", "hint", "confirm" (Cancel the default), "choose", "openFile", "saveFile", "chooseFolder"
        QString text; // the message, or the dialog's caption
        bool busy = false; // shown under the wait cursor
        QString details; // a choice's folded-away details
    };

    QList<Shown> shown;
    QQueue<bool> hintAnswers;
    QQueue<bool> choiceAnswers;
    QQueue<QString> fileAnswers;

    void message(const QString &text) override { shown.append({QStringLiteral("message"), text, busy(), {}}); }
    bool hint(const QString &text, bool withCancel = false) override
    {
        shown.append({QStringLiteral("hint"), text, busy(), {}});
        return hintAnswers.isEmpty() || !withCancel ? true : hintAnswers.dequeue();
    }
    bool confirm(const QString &text) override
    {
        shown.append({QStringLiteral("confirm"), text, busy(), {}});
        return hintAnswers.isEmpty() ? true : hintAnswers.dequeue();
    }
    bool choose(const PromptChoice &choice) override
    {
        shown.append({QStringLiteral("choose"), choice.text, busy(), choice.details});
        return !choiceAnswers.isEmpty() && choiceAnswers.dequeue();
    }
    QString openFile(const QString &caption, const QString &, const QString & = {}) override
    {
        return file(QStringLiteral("openFile"), caption);
    }
    QString saveFile(const QString &caption, const QString &, const QString & = {}) override
    {
        return file(QStringLiteral("saveFile"), caption);
    }
    QString chooseFolder(const QString &caption, const QString & = {}) override
    {
        return file(QStringLiteral("chooseFolder"), caption);
    }

    // The texts of every message, hint and choice, in order.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &s : shown)
            if (s.kind != QLatin1String("openFile") && s.kind != QLatin1String("saveFile") &&
                s.kind != QLatin1String("chooseFolder"))
                out << s.text;
        return out;
    }
    QString lastText() const { const auto t = texts(); return t.isEmpty() ? QString() : t.last(); }
    void clear() { shown.clear(); }
    bool anyShownBusy() const
    {
        for (const auto &s : shown)
            if (s.busy)
                return true;
        return false;
    }

private:
    static bool busy() { return QGuiApplication::overrideCursor() != nullptr; }
    QString file(const QString &kind, const QString &caption)
    {
        shown.append({kind, caption, busy(), {}});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
};
