/*
 * Shows a modal form for an account and returns what was typed, without verifying it. ask covers
 * the dialog's whole life: it blocks in exec and copies the boxes out before the dialog is
 * destroyed. The OK button and the key handler both end in BtnOKClick, which accepts only when
 * both boxes are filled.
 */
#include "app/LegacyOwnerDialog.h"

#include "shell/DialogKeys.h"
#include "shell/GbkText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LegacyOwnerDialog::LegacyOwnerDialog(const QString &reason, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormLegacyOwner"));
    setWindowTitle(QStringLiteral("确认转换"));
    auto *text = new QLabel(
        reason + QStringLiteral("。\n请用该数据库中具有用户管理权限的帐户登录，以确认转换本单位的数据库。"), this);
    text->setWordWrap(true);
    m_editLoginCode = new QLineEdit(this);
    m_editLoginCode->setObjectName(QStringLiteral("Edit_LoginCode"));
    applyGbkLimit(m_editLoginCode, 32);
    m_editPasswd = new QLineEdit(this);
    m_editPasswd->setObjectName(QStringLiteral("Edit_Passwd"));
    applyGbkLimit(m_editPasswd, 20);
    m_editPasswd->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("登录帐户"), m_editLoginCode);
    form->addRow(QStringLiteral("登录密码"), m_editPasswd);

    auto *btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("BtnOK"));
    auto *btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // An auto-default button in a QDialog would be pressed by Enter in a text box, past the rule
    // given to DialogKeys below.
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &LegacyOwnerDialog::BtnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons);

    auto *keys = new DialogKeys(this, {m_editLoginCode, m_editPasswd}, [this] { BtnOKClick(); });
    // The static_cast relies on both boxes handed to DialogKeys being QLineEdits; another kind of
    // widget in that list would need its own test.
    keys->setEnterRule([](QWidget *box) { return !static_cast<QLineEdit *>(box)->text().isEmpty(); });
    keys->watchButtons({btnOK, btnCancel}, true);
    m_editLoginCode->setFocus();
}

void LegacyOwnerDialog::BtnOKClick()
{
    // Both boxes are needed; an empty one keeps the dialog open where it is.
    for (QLineEdit *box : {m_editLoginCode, m_editPasswd}) {
        // The login code is tested first, so with both boxes empty the focus goes there.
        if (box->text().isEmpty()) {
            box->setFocus();
            return;
        }
    }
    accept();
}

std::optional<LegacyLogin> LegacyOwnerDialog::ask(const QString &reason)
{
    LegacyOwnerDialog dialog(reason);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The code is trimmed, but the password is passed on as typed because spaces may belong to it.
    // askLegacyLoginOnTerminal does the same.
    return LegacyLogin{dialog.m_editLoginCode->text().trimmed(), dialog.m_editPasswd->text()};
}
