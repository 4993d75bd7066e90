#pragma once

#include <QToolButton>

// A tool-bar button that shows its shortcut in small type under its caption, so the keys are
// in sight rather than only in a tooltip. The caption (text()) stays as it is.
class ShortcutToolButton : public QToolButton {
public:
    explicit ShortcutToolButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
