/*
 * Works the login dialog with keys and mouse and checks the three places where a login leaves its
 * mark: the dialog's result, the session in m_ctx and the accounts in table yhxx. init() opens the
 * database, sets the deployment values and, except in one test, adds an admin account; a test adds
 * further accounts before it calls openDialog(). The dialog is shown without blocking, so a test
 * can type and then look at it in the same function. Messages go to the scripted prompt, where the
 * test reads them.
 */
#include "app/LoginDialog.h"
#include "app/Permissions.h"

#include "shell/AppContext.h"
#include "store/Passwords.h"
#include "store/Scrambler.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a fresh database without accounts and a login dialog over it.
class TestLogin : public QObject, protected StoreFixture {
    Q_OBJECT

private:

    // Shows and activates the dialog, because the checks on keyboard focus need an active window.
    // The caller owns it, so its result can still be read after it has closed.
    std::unique_ptr<LoginDialog> openDialog()
    {
        auto dialog = std::make_unique<LoginDialog>(m_ctx);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // QVERIFY expands to a plain return, which a function returning a pointer cannot contain,
        // hence the lambda. If the window does not become active, the failure is recorded and the
        // dialog is still returned.
        [&] { QVERIFY(QTest::qWaitForWindowActive(dialog.get())); }();
        return dialog;
    }
    // Both boxes are found by object name, so renaming them in the dialog makes these lookups
    // return null.
    static QLineEdit *codeBox(QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("Edit_LoginCode")); }
    static QLineEdit *passwdBox(QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("Edit_Passwd")); }

    // Types both boxes from the keyboard and presses Enter in each, as an operator would.
    static void typeLogin(QDialog *d, const QString &code, const QString &password)
    {
        // The keys are sent to each box directly. Return in the password box, the last key, is the
        // one that submits the login.
        codeBox(d)->setFocus();
        QTest::keyClicks(codeBox(d), code);
        QTest::keyClick(codeBox(d), Qt::Key_Return);
        QTest::keyClicks(passwdBox(d), password);
        QTest::keyClick(passwdBox(d), Qt::Key_Return);
    }

    // Makes a password in the old stored form: GBK bytes scrambled with the account offset pair,
    // read back as text. It takes the pair from m_ctx, so init() has to set it before the first
    // call.
    QString legacy(const QString &password) const
    {
        return fromGbk(scrambleBytes(toGbk(password), m_ctx.deployment.AccountOffsetPair));
    }

    // Stores passwd exactly as given, so the caller chooses the old form or a hash. The values are
    // bound, which lets scrambled text contain quotes.
    void addAccount(const QString &code, const QVariant &passwd)
    {
        QVERIFY(m_store->ExecSql(
            QStringLiteral("insert into yhxx (LoginCode, Passwd, UserName, ClassType) values (?, ?, ?, ?)"),
            {code, passwd, QStringLiteral("张三"), QStringLiteral("统战部")}));
    }

private slots:
    void init()
    {
        QVERIFY(openFixture());
        m_ctx.deployment.AdminInitialPassword = QStringLiteral("abc123def45");
        m_ctx.deployment.AccountOffsetPair = {3, 7};
        // Hashing is slow by design: only the test of the built-in account lets the dialog make one.
        if (QTest::currentTestFunction() != QByteArray("builtInAdminIsCreatedAndGrantsOnlyAccountManagement"))
            addAccount(QStringLiteral("admin"), legacy(QStringLiteral("adminpw")));
    }

    void cleanup()
    {
        closeFixture();
    }

    void builtInAdminIsCreatedAndGrantsOnlyAccountManagement()
    {
        // init() added no account for this test, so the one row found now was made by opening the
        // dialog.
        auto dialog = openDialog();
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx where LoginCode='admin'")),
                 QStringLiteral("1"));
        QVERIFY(isPasswordHash(m_store->SqlScalar(QStringLiteral("select Passwd from yhxx"))));
        // A second start leaves the existing row alone.
        LoginDialog again(m_ctx);
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("1"));

        typeLogin(dialog.get(), QStringLiteral("admin"), QStringLiteral("abc123def45"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(m_prompt.texts().isEmpty());
        QCOMPARE(m_ctx.Session.LoginCode, QStringLiteral("admin"));
        QCOMPARE(m_ctx.Session.UserName, QStringLiteral("管理员"));
        QCOMPARE(m_ctx.Session.ClassType, QStringLiteral("管理员"));

        QObject owner;
        for (const PermissionBinding &b : permissionBindings()) {
            auto *a = new QAction(&owner);
            a->setObjectName(b.action);
            // All actions start disabled, so any that is enabled at the end was enabled by
            // ApplyPermissions().
            a->setEnabled(false);
        }
        ApplyPermissions(*m_store, m_ctx.Session.LoginCode, &owner);
        QStringList enabled;
        for (QAction *a : owner.findChildren<QAction *>())
            if (a->isEnabled())
                enabled << a->objectName();
        // Children are found in the order they were made, so the expected names follow the order
        // of permissionBindings().
        QCOMPARE(enabled, (QStringList{QStringLiteral("System_User"), QStringLiteral("System_Backup")}));
    }

    void otherLetterCaseLogsInWithTheStoredCode()
    {
        // A hash at the quick cost keeps the test fast, and no upgrade of an old password is
        // involved.
        addAccount(QStringLiteral("ZhangSan"), PasswordHash(QStringLiteral("pw-1"), QuickPasswordCost));
        auto dialog = openDialog();
        typeLogin(dialog.get(), QStringLiteral("zhangSAN"), QStringLiteral("pw-1"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The session takes the code as the table has it, not as it was typed.
        QCOMPARE(m_ctx.Session.LoginCode, QStringLiteral("ZhangSan"));
    }

    void legacyPasswordIsUpgradedOnceAndStillWorks()
    {
        const QString stored = legacy(QStringLiteral("secret12"));
        // Makes sure the starting value really is in the old form; otherwise the upgrade below
        // would prove nothing.
        QVERIFY(isLegacyPassword(stored));
        addAccount(QStringLiteral("lisi"), stored);

        auto first = openDialog();
        typeLogin(first.get(), QStringLiteral("lisi"), QStringLiteral("secret12"));
        QCOMPARE(first->result(), int(QDialog::Accepted));
        const QString upgraded = m_store->SqlScalar(QStringLiteral("select Passwd from yhxx where LoginCode='lisi'"));
        QVERIFY(isPasswordHash(upgraded));
        // The override cursor is global to the application, so one left behind by the dialog would
        // still show here.
        QVERIFY(!QApplication::overrideCursor());

        // The second dialog meets the hash instead of the scrambled text. The same password must
        // pass, and the stored value must stay as the first login wrote it.
        auto second = openDialog();
        typeLogin(second.get(), QStringLiteral("lisi"), QStringLiteral("secret12"));
        QCOMPARE(second->result(), int(QDialog::Accepted));
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select Passwd from yhxx where LoginCode='lisi'")), upgraded);
    }

    void wrongLoginClearsBothBoxes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("wangwu") << QStringLiteral("nope");
        QTest::newRow("unknown account") << QStringLiteral("nobody") << QStringLiteral("pw-2");
        // The rows with quotes hold text that would change a statement it was pasted into. They
        // must count as codes or passwords that do not match, like the plain rows.
        QTest::newRow("quote in code") << QStringLiteral("' or '1'='1") << QStringLiteral("pw-2");
        QTest::newRow("comment in code") << QStringLiteral("wangwu'--") << QStringLiteral("x");
        QTest::newRow("metacharacters in password") << QStringLiteral("wangwu") << QStringLiteral("' or 1=1 --");
        QTest::newRow("statement in code") << QStringLiteral("a'; delete from yhxx; --") << QStringLiteral("x");
    }

    void wrongLoginClearsBothBoxes()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        addAccount(QStringLiteral("wangwu"), legacy(QStringLiteral("pw-2")));
        auto dialog = openDialog();

        typeLogin(dialog.get(), code, password);

        // The message is the same for every row, so it does not tell whether the account or the
        // password was wrong.
        QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("登录帐户、密码不对，请重新输入！")});
        // The wait cursor is gone before the box is shown.
        QVERIFY(!m_prompt.anyShownBusy());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(dialog->isVisible());
        // Rejected is also a dialog's initial result, so it is the visible window above that shows
        // the dialog did not close.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(codeBox(dialog.get())->text().isEmpty());
        QVERIFY(passwdBox(dialog.get())->text().isEmpty());
        QVERIFY(codeBox(dialog.get())->hasFocus());
        QVERIFY(m_ctx.Session.LoginCode.isEmpty());
        // The two rows are admin from init() and wangwu from this test; neither a deletion nor an
        // added account may change that count.
        QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("2"));
    }

    void emptyBoxesAreNamed()
    {
        auto dialog = openDialog();
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOK"));
        // Both boxes are empty and the code is asked for first; the password is named only once a
        // code is there.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_prompt.lastText(), QStringLiteral("请输入登录帐户！"));
        QVERIFY(codeBox(dialog.get())->hasFocus());

        QTest::keyClicks(codeBox(dialog.get()), QStringLiteral("admin"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(m_prompt.lastText(), QStringLiteral("请输入登录密码！"));
        QVERIFY(passwdBox(dialog.get())->hasFocus());
        // A missing password must not cost the operator the code already typed.
        QCOMPARE(codeBox(dialog.get())->text(), QStringLiteral("admin"));
    }

    void enterInAnEmptyBoxDoesNothing()
    {
        auto dialog = openDialog();
        codeBox(dialog.get())->setFocus();
        // Return here and the keypad's Enter below are different key codes, and both have to be
        // ignored in an empty box.
        QTest::keyClick(codeBox(dialog.get()), Qt::Key_Return);
        QVERIFY(codeBox(dialog.get())->hasFocus());

        passwdBox(dialog.get())->setFocus();
        QTest::keyClick(passwdBox(dialog.get()), Qt::Key_Enter);
        QVERIFY(passwdBox(dialog.get())->hasFocus());
        QVERIFY(m_prompt.texts().isEmpty());
        QVERIFY(dialog->isVisible());
    }

    void escapeCancels_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("login code") << QStringLiteral("Edit_LoginCode");
        QTest::newRow("password") << QStringLiteral("Edit_Passwd");
        QTest::newRow("ok button") << QStringLiteral("BtnOK");
    }

    void escapeCancels()
    {
        QFETCH(QString, box);
        auto dialog = openDialog();
        // Looked up as a plain QWidget, because one of the rows names a button.
        auto *w = dialog->findChild<QWidget *>(box);
        w->setFocus();
        // The text goes into the code box whatever has the focus, so Escape has to drop an entry
        // already begun, and without asking.
        QTest::keyClicks(codeBox(dialog.get()), QStringLiteral("admin"));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(m_prompt.texts().isEmpty());
    }

    void boxesKeepTheirMaximumLength()
    {
        auto dialog = openDialog();
        // Typed key by key, 40 letters leave 32 in the code box and 30 leave 20 in the password
        // box; the surplus is dropped without a message.
        QTest::keyClicks(codeBox(dialog.get()), QString(40, QLatin1Char('a')));
        QTest::keyClicks(passwdBox(dialog.get()), QString(30, QLatin1Char('b')));
        QCOMPARE(codeBox(dialog.get())->text().size(), 32);
        QCOMPARE(passwdBox(dialog.get())->text().size(), 20);
        QCOMPARE(passwdBox(dialog.get())->echoMode(), QLineEdit::Password);
    }
};

// The dialogs need a QApplication, which this main creates.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
