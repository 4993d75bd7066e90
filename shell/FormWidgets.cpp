/*
 * Builds ready-made form pieces with fixed object names, focus behaviour and looks. No signals are
 * connected here, so the caller wires the clicks through the returned pointers. The widgets belong
 * to the parent passed in, while the OK and Cancel row has no owner until the caller adds it to a
 * layout.
 */
#include "shell/FormWidgets.h"

#include "shell/GbkText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

void makePasswordBox(QLineEdit *edit, int maxBytes)
{
    applyGbkLimit(edit, maxBytes);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QPushButton *flatToolButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    // In a dialog, an auto-default button could be pressed by Enter from a text box.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    // A flat button draws no focus frame of its own; without a mark Tab seems to lose the focus.
    button->setStyleSheet(QStringLiteral("QPushButton:focus { border: 1px dotted palette(text); }"));
    return button;
}

RecordToolBar recordToolBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("RzPanelTool"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // The braces are evaluated from left to right, so the buttons are created in the order shown,
    // and Tab visits them in that order.
    const RecordToolBar tools{bar,
                              flatToolButton(QStringLiteral("BtnNew"), QStringLiteral("新增"), bar),
                              flatToolButton(QStringLiteral("BtnDel"), QStringLiteral("删除"), bar),
                              flatToolButton(QStringLiteral("BtnSave"), QStringLiteral("保存"), bar),
                              flatToolButton(QStringLiteral("BtnClose"), QStringLiteral("关闭"), bar)};
    for (QPushButton *b : {tools.btnNew, tools.btnDel, tools.btnSave, tools.btnClose})
        layout->addWidget(b);
    layout->addStretch();
    return tools;
}

DialogButtons dialogButtons(const QString &okCaption, const QString &cancelCaption, QWidget *parent)
{
    auto *ok = new QPushButton(okCaption, parent);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(cancelCaption, parent);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return {row, ok, cancel};
}

void paintWhite(QWidget *window)
{
    // A child widget does not fill its own background by default, so the palette colour alone
    // might not show.
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}
