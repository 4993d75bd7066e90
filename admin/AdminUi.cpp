/*
 * Small builders for the look and input limits shared by forms: text boxes limited by GBK bytes,
 * password boxes, a record tool bar, a pair of dialog buttons and a white background. They create
 * or adjust widgets and leave connecting the signals to the caller.
 */
#include "admin/AdminUi.h"

#include "store/Scrambler.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QValidator>

namespace {

class GbkByteValidator : public QValidator {
public:
    GbkByteValidator(int maxBytes, QObject *parent)
        : QValidator(parent)
        , m_maxBytes(maxBytes)
    {
    }
    // Measures the encoded text, not its characters: with a limit of 32, sixteen Chinese
    // characters of two bytes fit and a seventeenth makes 34. Invalid makes the line edit reject
    // the change.
    State validate(QString &input, int &) const override
    {
        return toGbk(input).size() <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    int m_maxBytes;
};

} // namespace

void limitGbkBytes(QLineEdit *edit, int maxBytes)
{
    // Cuts a long paste to maxBytes characters first; the validator then refuses what is still too
    // long in bytes. The edit owns the validator.
    edit->setMaxLength(maxBytes);
    edit->setValidator(new GbkByteValidator(maxBytes, edit));
}

void makePasswordBox(QLineEdit *edit, int maxBytes)
{
    limitGbkBytes(edit, maxBytes);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

QPushButton *flatToolButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    // Push buttons in a dialog are auto-default and would react to Enter pressed elsewhere.
    button->setAutoDefault(false);
    // Reachable by Tab, but a click leaves the focus in the field being edited.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

RecordToolBar recordToolBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("RzPanelTool"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // The initialisers follow the member order of RecordToolBar; swapping two would swap the
    // buttons' roles.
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
    // Created without a parent, so the caller must add the row to a layout, which then takes it
    // over.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return {row, ok, cancel};
}

void paintWhite(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}
