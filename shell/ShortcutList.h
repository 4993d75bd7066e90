#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

struct ShortcutEntry {
    QString keys; // as the keyboard shows them, e.g. "Ctrl+S"
    QString what;
};

// Every shortcut that works in window as it stands: those of its actions, buttons and shortcut
// objects that are enabled and in sight, in the order the window made them. Read from the
// window itself, so a shortcut added to a window is listed without being named anywhere else.
QList<ShortcutEntry> shortcutsOf(QWidget *window);

// F1 in any window of the program shows the list of that window's shortcuts ("快捷键").
class ShortcutList : public QObject {
public:
    explicit ShortcutList(QObject *parent = nullptr);

    // The modal list for window; it closes with Esc, Enter or its button.
    static void show(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
