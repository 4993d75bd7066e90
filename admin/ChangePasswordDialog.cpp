/*
 * Replaces the logged-in account's password. The constructor builds the form and leads both the OK
 * button and the key handling to BtnOKClick. That method reads the three fields once, checks the
 * old password against the value stored in yhxx, then checks, hashes and stores the new one. A
 * step that fails shows a message and returns with the dialog still open, so accept() is reached
 * only after the table has changed.
 */
#include "admin/ChangePasswordDialog.h"

#include "shell/AppContext.h"
#include "shell/DialogKeys.h"
#include "shell/FormWidgets.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/Passwords.h"
#include "store/Store.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ChangePasswordDialog::ChangePasswordDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormChangePw"));
    setWindowTitle(QStringLiteral("更改密码"));
    paintWhite(this);

    auto *box = new QGroupBox(QStringLiteral("更改密码："), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);
    const auto addBox = [box, grid](int row, const QString &name, const QString &caption) {
        auto *edit = new QLineEdit(box);
        edit->setObjectName(name);
        makePasswordBox(edit, 20);
        auto *label = new QLabel(caption, box);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_editOld = addBox(0, QStringLiteral("Edit_PasswdOld"), QStringLiteral("旧 密 码"));
    m_editNew = addBox(1, QStringLiteral("Edit_PasswdNew"), QStringLiteral("新 密 码"));
    m_editNew2 = addBox(2, QStringLiteral("Edit_PasswdNew2"), QStringLiteral("确认密码"));

    const DialogButtons footer = dialogButtons(QStringLiteral("确定"), QStringLiteral("关闭"), this);
    m_btnOK = footer.btnOK;
    m_btnCancel = footer.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(footer.row);
    // The layout holds the dialog at its size hint, so it follows its contents and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnOK, &QPushButton::clicked, this, &ChangePasswordDialog::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &ChangePasswordDialog::BtnCancelClick);
    auto *keys = new DialogKeys(this, {m_editOld, m_editNew, m_editNew2}, [this] { BtnOKClick(); });
    keys->watchButtons({m_btnOK, m_btnCancel}, false);
}

// The first failed check ends the attempt: old password, then equality of the two new entries,
// then emptiness. Two empty entries are equal, so they pass the comparison and are stopped by the
// emptiness check.
void ChangePasswordDialog::BtnOKClick()
{
    Store &store = *m_ctx.store;
    Prompt &prompt = *m_ctx.prompt;
    const QString oldText = m_editOld->text();
    const QString newText = m_editNew->text();
    const QString newText2 = m_editNew2->text();

    const auto rows =
        store.query(QStringLiteral("select Passwd from yhxx where LoginCode=?"), {m_ctx.Session.LoginCode});
    // Stays false when the query fails or the account has no row, so both cases end like a wrong
    // password and nothing is written.
    bool known = false;
    if (rows && !rows->rows.isEmpty()) {
        WaitCursor busy;
        known = VerifyPassword(oldText, rows->rows.first().value(0).toString(), m_ctx.deployment);
    }
    if (!known) {
        prompt.message(QStringLiteral("旧密码不对，请重新输入！"));
        m_editOld->clear();
        m_editOld->setFocus();
        return;
    }
    if (newText != newText2) {
        prompt.message(QStringLiteral("两次新密码不对，请重新输入！"));
        m_editNew->clear();
        m_editNew2->clear();
        m_editNew->setFocus();
        return;
    }
    if (newText.isEmpty()) {
        prompt.message(QStringLiteral("新密码不允许为空，请重新输入！"));
        m_editNew->clear();
        return;
    }
    // The dialog stays open when the new password did not reach the table, so it is not lost.
    QString hash;
    {
        WaitCursor busy;
        hash = PasswordHash(newText, m_ctx.deployment.passwordCost);
    }
    // An update that matches no row still succeeds as SQL, so changes() is read right after it: 0
    // means no password was stored. The hash is tested first, which keeps an empty one out of the
    // table.
    if (hash.isEmpty() ||
        !store.ExecSql(QStringLiteral("update yhxx set Passwd=? where LoginCode=?"), {hash, m_ctx.Session.LoginCode}) ||
        store.changes() == 0) {
        prompt.message(QStringLiteral("密码更改失败！"));
        return;
    }
    prompt.message(QStringLiteral("密码更改成功！"));
    accept();
}

void ChangePasswordDialog::BtnCancelClick()
{
    reject();
}
