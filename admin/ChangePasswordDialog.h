/*
 * Declares a form of three password fields and two buttons; BtnOKClick closes it through accept()
 * once the new password is stored, BtnCancelClick through reject() without touching the store.
 */
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct AppContext;

// "更改密码": the logged-in account replaces its own password.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(AppContext &ctx, QWidget *parent = nullptr);

    void BtnOKClick();
    void BtnCancelClick();

private:
    AppContext &m_ctx;
    QLineEdit *m_editOld = nullptr;
    QLineEdit *m_editNew = nullptr;
    QLineEdit *m_editNew2 = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
