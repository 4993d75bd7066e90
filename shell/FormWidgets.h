#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A password box at maxBytes that shows "*" for every character, whatever the platform style.
void makePasswordBox(QLineEdit *edit, int maxBytes);
// A flat tool-bar button: reached with Tab, but a click leaves the focus where it is,
// so pressing it does not count as leaving the box being typed in.
QPushButton *flatToolButton(const QString &objectName, const QString &caption, QWidget *parent);
// The New/Del/Save/Close tool bar of the record editors, buttons in that order.
struct RecordToolBar {
    QWidget *bar;
    QPushButton *btnNew;
    QPushButton *btnDel;
    QPushButton *btnSave;
    QPushButton *btnClose;
};
RecordToolBar recordToolBar(QWidget *parent);
// The right-aligned BtnOK/BtnCancel pair at a dialog's foot; neither takes Enter as a default button.
struct DialogButtons {
    QHBoxLayout *row;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
DialogButtons dialogButtons(const QString &okCaption, const QString &cancelCaption, QWidget *parent);
// Plain white dialog background.
void paintWhite(QWidget *window);
