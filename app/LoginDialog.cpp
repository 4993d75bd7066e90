/*
 * Shows the login window, creates the admin row in yhxx when it is missing, and turns a verified
 * account into the session data. The constructor ends with FormCreate, so that row is looked for
 * before the window appears. BtnOKClick then looks up the account, verifies the password, fills
 * m_ctx.Session and renews a password stored in the legacy form before it accepts. A refusal goes
 * through refuse and leaves the dialog open. The context's store and prompt must be set
 * beforehand.
 */
#include "app/LoginDialog.h"

#include "app/Permissions.h"
#include "shell/AppContext.h"
#include "shell/DialogKeys.h"
#include "shell/FormWidgets.h"
#include "shell/GbkText.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/Passwords.h"
#include "store/Store.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Password boxes show "*" whatever the platform style would draw.
class StarPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The hint's value is the code of the character drawn for each one typed; other hints go
        // on to the base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return QLatin1Char('*').unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

LoginDialog::LoginDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    paintWhite(this);

    auto *box = new QGroupBox(QStringLiteral("用户登录："), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);

    m_editLoginCode = new QLineEdit(box);
    m_editLoginCode->setObjectName(QStringLiteral("Edit_LoginCode"));
    m_editLoginCode->setMaxLength(32);
    applyGbkLimit(m_editLoginCode, 32);
    m_editPasswd = new QLineEdit(box);
    m_editPasswd->setObjectName(QStringLiteral("Edit_Passwd"));
    m_editPasswd->setMaxLength(20);
    applyGbkLimit(m_editPasswd, 20);
    m_editPasswd->setEchoMode(QLineEdit::Password);
    m_passwordStyle = new StarPasswordStyle();
    // QWidget::setStyle does not take ownership, so the dialog becomes the style's parent and
    // deletes it.
    m_passwordStyle->setParent(this);
    m_editPasswd->setStyle(m_passwordStyle);

    auto *labelCode = new QLabel(QStringLiteral("登录帐户"), box);
    labelCode->setBuddy(m_editLoginCode);
    auto *labelPasswd = new QLabel(QStringLiteral("登录密码"), box);
    labelPasswd->setBuddy(m_editPasswd);
    grid->addWidget(labelCode, 0, 0);
    grid->addWidget(m_editLoginCode, 0, 1);
    grid->addWidget(labelPasswd, 1, 0);
    grid->addWidget(m_editPasswd, 1, 1);

    m_btnOK = new QPushButton(QStringLiteral("确定"), this);
    m_btnOK->setObjectName(QStringLiteral("BtnOK"));
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Enter is handled per box below, not by a default button.
    for (QPushButton *b : {m_btnOK, m_btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_btnOK, &QPushButton::clicked, this, &LoginDialog::BtnOKClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in an empty box does nothing; on a button it presses it.
    auto *keys = new DialogKeys(this, {m_editLoginCode, m_editPasswd}, [this] { BtnOKClick(); });
    keys->setEnterRule([](QWidget *box) { return !static_cast<QLineEdit *>(box)->text().isEmpty(); });
    keys->watchButtons({m_btnOK, m_btnCancel}, true);
    m_editLoginCode->setFocus();

    FormCreate();
}

void LoginDialog::FormCreate()
{
    Store &store = *m_ctx.store;
    // Once the row exists nothing is touched, so a changed password or changed permissions of this
    // account survive later starts.
    if (store.SqlExists(QStringLiteral("select * from yhxx where logincode='admin'")))
        return;
    // Without a hash the row could never log in and would block its own re-creation.
    QString hash;
    {
        // The inner block limits the wait cursor to the hashing, which is slow on purpose.
        WaitCursor busy;
        hash = PasswordHash(m_ctx.deployment.AdminInitialPassword, m_ctx.deployment.passwordCost);
    }
    if (hash.isEmpty())
        return;
    // Only account management at first: the administrator grants itself the rest.
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const PermissionBinding &b : permissionBindings()) {
        // The three lists grow in step, one entry per permission, so the order of the columns
        // matches that of the marks and values.
        columns << b.column;
        marks << QStringLiteral("?");
        values << (b.column == QStringLiteral("_用户管理") ? 1 : 0);
    }
    // Passwd holds the first ? of the statement, so the hash must come ahead of the permission
    // values. With three permissions there are four marks and four values.
    values.prepend(hash);
    // Column names cannot be bound as parameters, so they are joined into the text; they come from
    // permissionBindings, not from user input.
    store.ExecSql(QStringLiteral("insert into yhxx (LoginCode, Passwd, UserName, ClassType, ") +
                      columns.join(QStringLiteral(", ")) +
                      QStringLiteral(") values ('admin', ?, '管理员', '管理员', ") + marks.join(QStringLiteral(", ")) +
                      QStringLiteral(")"),
                  values);
}

// Returns void so that BtnOKClick can report and leave in one return statement.
void LoginDialog::refuse(const QString &message, QLineEdit *focus)
{
    m_ctx.prompt->message(message);
    focus->setFocus();
}

void LoginDialog::BtnOKClick()
{
    // Neither entry is trimmed, so leading or trailing spaces count in the lookup and the password
    // check.
    const QString loginCode = m_editLoginCode->text();
    const QString password = m_editPasswd->text();
    if (loginCode.isEmpty())
        return refuse(QStringLiteral("请输入登录帐户！"), m_editLoginCode);
    if (password.isEmpty())
        return refuse(QStringLiteral("请输入登录密码！"), m_editPasswd);

    // A store that cannot answer is a wrong login, like a missing account.
    const auto rows = m_ctx.store->query(
        QStringLiteral("select LoginCode, Passwd, UserName, ClassType from yhxx where LoginCode=?"), {loginCode});
    bool verified = false;
    if (rows && !rows->rows.isEmpty()) {
        WaitCursor busy;
        // The column numbers follow the select list: 0 LoginCode, 1 Passwd, 2 UserName, 3
        // ClassType. Reordering the query means changing them here and below.
        verified = VerifyPassword(password, rows->rows.first().at(1).toString(), m_ctx.deployment.AccountOffsetPair);
    }
    // An unknown account and a wrong password get the same message, so it does not reveal which
    // entry was wrong. Both boxes are emptied and the focus returns to the first.
    if (!verified) {
        m_editLoginCode->clear();
        m_editPasswd->clear();
        return refuse(QStringLiteral("登录帐户、密码不对，请重新输入！"), m_editLoginCode);
    }

    // No check is needed: verified becomes true only inside the branch where the query returned a
    // row.
    const QVariantList &row = rows->rows.first();
    // Taken from the row, not the box, so the session and the update below use the login code as
    // it is stored.
    m_ctx.Session.LoginCode = row.at(0).toString();
    m_ctx.Session.UserName = row.at(2).toString();
    m_ctx.Session.ClassType = row.at(3).toString();
    // A failed upgrade leaves the legacy value for a later login; the login itself stands.
    if (isLegacyPassword(row.at(1).toString())) {
        QString hash;
        {
            WaitCursor busy;
            // A new hash needs the plain password, which is at hand only during a login and has
            // just been proven right.
            hash = PasswordHash(password, m_ctx.deployment.passwordCost);
        }
        // An empty hash means the hashing failed; storing it would overwrite a password that still
        // works.
        if (!hash.isEmpty())
            m_ctx.store->ExecSql(QStringLiteral("update yhxx set Passwd=? where LoginCode=?"),
                                 {hash, m_ctx.Session.LoginCode});
    }
    accept();
}
