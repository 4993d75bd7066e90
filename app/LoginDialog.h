#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QProxyStyle;
struct AppContext;

// "用户登录": makes sure the built-in account exists, then checks a login code and password
// against yhxx and fills ctx.Session. Accepted on success, rejected by Esc or "取消".
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(AppContext &ctx, QWidget *parent = nullptr);

    void BtnOKClick();

private:
    void FormCreate();
    void refuse(const QString &message, QLineEdit *focus);

    AppContext &m_ctx;
    QLineEdit *m_editLoginCode = nullptr;
    QLineEdit *m_editPasswd = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QProxyStyle *m_passwordStyle = nullptr;
};
