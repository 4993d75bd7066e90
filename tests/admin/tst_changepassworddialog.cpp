/*
 * Tests the dialog in which the logged-in user changes the password, working on a single account,
 * clerk, in a temporary store. The tests fill three boxes, press OK by calling its handler or by
 * Enter, and then compare the recorded message, the box contents, the dialog result and the stored
 * value. A stored password may be in the hash form or in an older scrambled form; both must be
 * accepted as the old password, and the new one is stored as a hash.
 */
#include "admin/ChangePasswordDialog.h"
#include "shell/AppContext.h"
#include "store/Passwords.h"
#include "store/Scrambler.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestContext.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestChangePasswordDialog : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusalsInOrder_data();
    void refusalsInOrder();
    void storesTheNewHash_data();
    void storesTheNewHash();
    void enterMovesOnAndEscapeCloses();
    void failedUpdateKeepsTheDialogOpen();

private:
    // Returns null for a name the dialog doesn't have. The tests use the result directly, so a
    // name passed here must match an object name exactly.
    QLineEdit *box(ChangePasswordDialog &form, const char *name)
    {
        return form.findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    // Sets the texts by program, without key presses, so the handling of Enter plays no part in
    // tests that use it.
    void type(ChangePasswordDialog &form, const QString &oldText, const QString &newText, const QString &newText2)
    {
        box(form, "Edit_PasswdOld")->setText(oldText);
        box(form, "Edit_PasswdNew")->setText(newText);
        box(form, "Edit_PasswdNew2")->setText(newText2);
    }
    // Reads the table afresh on every call, so a value taken before the click can be compared with
    // one taken after it.
    QString stored() { return m_store->SqlScalar(QStringLiteral("select Passwd from yhxx where LoginCode='clerk'")); }

};

void TestChangePasswordDialog::init()
{
    QVERIFY(openFixture());
    // The legacy case scrambles its password with this pair, and VerifyPassword receives the same
    // deployment. Both sides have to use the same values, so the pair is set before any dialog is
    // made.
    m_ctx.deployment.AccountOffsetPair = {3, 5};
    // The dialog isn't told whose password to change; it takes the account from the session.
    m_ctx.Session.LoginCode = QStringLiteral("clerk");
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, Passwd, UserName, ClassType) "
                                            "values ('clerk', ?, 'n', 'r')"),
                             {PasswordHash(QStringLiteral("old-pw"), QuickPasswordCost)}));
}

void TestChangePasswordDialog::cleanup()
{
    closeFixture();
}

// Each row breaks one rule or several, and the message shows which check comes first: old
// password, then equality of the new ones, then emptiness. leftInBoxes records what is cleared: a
// wrong old password empties its own box and keeps the new texts, while a problem with the new
// ones empties both of them and keeps the old.
void TestChangePasswordDialog::refusalsInOrder_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("newText2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("leftInBoxes"); // old, new, confirmation afterwards

    // The new texts differ as well, but this must not be mentioned while the old password is
    // wrong.
    QTest::newRow("wrong old, before anything about the new ones")
        << QStringLiteral("wrong") << QStringLiteral("a") << QStringLiteral("b")
        << QStringLiteral("旧密码不对，请重新输入！")
        << QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("empty old") << QString() << QStringLiteral("a") << QStringLiteral("a")
                               << QStringLiteral("旧密码不对，请重新输入！")
                               << QStringList{QString(), QStringLiteral("a"), QStringLiteral("a")};
    // Passwords are compared with letter case, unlike login codes.
    QTest::newRow("old typed in other case") << QStringLiteral("OLD-PW") << QStringLiteral("a") << QStringLiteral("a")
                                             << QStringLiteral("旧密码不对，请重新输入！")
                                             << QStringList{QString(), QStringLiteral("a"), QStringLiteral("a")};
    QTest::newRow("new texts differ") << QStringLiteral("old-pw") << QStringLiteral("a") << QStringLiteral("b")
                                      << QStringLiteral("两次新密码不对，请重新输入！")
                                      << QStringList{QStringLiteral("old-pw"), QString(), QString()};
    // Two empty texts are equal and pass the comparison, so they need a check of their own.
    QTest::newRow("both new empty") << QStringLiteral("old-pw") << QString() << QString()
                                    << QStringLiteral("新密码不允许为空，请重新输入！")
                                    << QStringList{QStringLiteral("old-pw"), QString(), QString()};
}

void TestChangePasswordDialog::refusalsInOrder()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, newText2);
    QFETCH(QString, message);
    QFETCH(QStringList, leftInBoxes);

    ChangePasswordDialog form(m_ctx);
    const QString before = stored();
    type(form, oldText, newText, newText2);
    form.BtnOKClick();
    QCOMPARE(m_prompt.texts(), QStringList{message});
    QVERIFY(!m_prompt.anyShownBusy());
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas and pass too many arguments to QCOMPARE.
    QCOMPARE((QStringList{box(form, "Edit_PasswdOld")->text(), box(form, "Edit_PasswdNew")->text(),
                          box(form, "Edit_PasswdNew2")->text()}),
             leftInBoxes);
    QCOMPARE(stored(), before);
    // 0 is the result a dialog starts with and also the value of Rejected, so this rules out
    // acceptance.
    QCOMPARE(form.result(), 0);
}

void TestChangePasswordDialog::storesTheNewHash_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::newRow("hash form") << false;
    QTest::newRow("legacy form") << true;
}

// Runs the same change from both stored forms. The legacy row replaces the hash written by init
// with scrambled text before the dialog is created.
void TestChangePasswordDialog::storesTheNewHash()
{
    QFETCH(bool, legacy);
    if (legacy) {
        // A value written before the hash form existed: the scrambled text itself.
        const QString old = fromGbk(ScrambleText(QStringLiteral("old-pw"), m_ctx.deployment.AccountOffsetPair));
        QVERIFY(m_store->ExecSql(QStringLiteral("update yhxx set Passwd=? where LoginCode='clerk'"), {old}));
        // Makes sure the legacy case really starts from the older form. If the value passed for a
        // hash, this row would merely repeat the other one.
        QVERIFY(!isPasswordHash(stored()));
    }
    ChangePasswordDialog form(m_ctx);
    type(form, QStringLiteral("old-pw"), QStringLiteral("new-pw"), QStringLiteral("new-pw"));
    form.BtnOKClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("密码更改成功！")});
    QVERIFY(!m_prompt.anyShownBusy());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Whatever form the old value had, the new one is a hash, so changing the password also moves
    // an old account to the hash form.
    QVERIFY(isPasswordHash(stored()));
    QVERIFY(VerifyPassword(QStringLiteral("new-pw"), stored(), m_ctx.deployment));
    QVERIFY(!VerifyPassword(QStringLiteral("old-pw"), stored(), m_ctx.deployment));
    // The login session carries on under the same account after the change.
    QCOMPARE(m_ctx.Session.LoginCode, QStringLiteral("clerk"));
}

// Enter walks through the boxes without checking them: the focus leaves the second box although it
// is empty. The checks run when Enter is pressed in the last one.
void TestChangePasswordDialog::enterMovesOnAndEscapeCloses()
{
    ChangePasswordDialog form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    box(form, "Edit_PasswdOld")->setFocus();
    QTest::keyClicks(box(form, "Edit_PasswdOld"), QStringLiteral("old-pw"));
    QTest::keyClick(box(form, "Edit_PasswdOld"), Qt::Key_Return);
    QVERIFY(box(form, "Edit_PasswdNew")->hasFocus());
    QTest::keyClick(box(form, "Edit_PasswdNew"), Qt::Key_Return);
    QVERIFY(box(form, "Edit_PasswdNew2")->hasFocus());
    // Enter in the last box acts as "确定" even with empty boxes.
    QTest::keyClick(box(form, "Edit_PasswdNew2"), Qt::Key_Enter);
    // The message is about the new password, so the old one typed by key has already been
    // accepted. The refusal leaves the dialog open for another try.
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("新密码不允许为空，请重新输入！")});
    QVERIFY(form.isVisible());

    QTest::keyClick(box(form, "Edit_PasswdNew"), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Escape after a correct old password must leave the stored value alone.
    QVERIFY(VerifyPassword(QStringLiteral("old-pw"), stored(), m_ctx.deployment));
}

void TestChangePasswordDialog::failedUpdateKeepsTheDialogOpen()
{
    // Created after init has inserted the account. From here on the database refuses every update
    // of yhxx, so the checks pass and the write itself fails.
    QVERIFY(m_store->ExecSql(QStringLiteral(
        "create trigger refuse_update before update on yhxx begin select raise(abort, 'refused'); end")));
    ChangePasswordDialog form(m_ctx);
    type(form, QStringLiteral("old-pw"), QStringLiteral("new-pw"), QStringLiteral("new-pw"));
    form.BtnOKClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("密码更改失败！")});
    // The dialog isn't accepted, so a caller can't take the failed change for a successful one,
    // and the old password remains valid.
    QCOMPARE(form.result(), 0);
    QVERIFY(VerifyPassword(QStringLiteral("old-pw"), stored(), m_ctx.deployment));
}

// Supplies main() with a QApplication for the widgets. The include below brings in the moc code
// for the class defined in this source file.
QTEST_MAIN(TestChangePasswordDialog)
#include "tst_changepassworddialog.moc"
