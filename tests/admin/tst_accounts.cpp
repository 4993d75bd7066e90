/*
 * Drives the account editing form against a temporary store and checks three things after each
 * step: what the widgets show, which messages were raised, and what the yhxx table holds. Qt Test
 * runs init and cleanup around every test function and data row, so a case starts with one
 * account, admin, which holds the user administration right. Messages go to a scripted prompt that
 * records their texts and hands out queued yes/no answers, so no dialog blocks a run. Accounts
 * added by a test must be in the store before the form loads its list.
 */
#include "admin/AccountEditor.h"

#include "shell/ActivityLog.h"
#include "admin/AccountListModel.h"
#include "shell/AppContext.h"
#include "store/Passwords.h"
#include "store/Store.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

// QObject has to be the first base for moc to accept the class. The store, context, prompt and
// folder used below (m_store, m_ctx, m_prompt, m_dir) are inherited from StoreFixture.
class TestAccounts : public QObject, protected StoreFixture {
    Q_OBJECT

private slots:
    void toolBarButtonsShowTheFocus()
    {
        AccountEditor form(m_ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (const char *name : {"BtnNew", "BtnDel", "BtnSave", "BtnClose"}) {
            auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY(button);
            // Focus is parked in a text box before the first picture. Otherwise a button that
            // already had the focus would be compared with itself and the test would fail for the
            // wrong reason.
            form.findChild<QLineEdit *>(QStringLiteral("Edit_UserName"))->setFocus();
            const QImage unfocused = button->grab().toImage();
            // Tab is given as the reason because a style may draw keyboard focus differently from
            // focus gained by a click.
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(button->hasFocus());
            QVERIFY2(button->grab().toImage() != unfocused, name);
        }
    }

    void init();
    void cleanup();

    void newAccountStartsWithoutPermissions_data();
    void newAccountStartsWithoutPermissions();
    void escapeDropsTickedPermissions();
    void existingAccountKeepsOrReplacesPassword();
    void duplicateLoginCodeRefused();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void userAdminBoxDisabledOnlyForAdmin_data();
    void userAdminBoxDisabledOnlyForAdmin();
    void deleteAsksFirst();
    void enterMovesThroughTheBoxesAndSaves();
    void tabGoesDownEachColumnAndLeavesTheList();
    void findLineMovesToTheAccount();
    void failedWriteIsNotReportedAsSaved();
    void ownRightsAreSaidToWaitForTheNextLogin();
    void overlongPasteIsTrimmed_data();
    void overlongPasteIsTrimmed();

private:
    void addAccount(const QString &loginCode, const QString &password, bool userAdmin = false);
    QString passwdOf(const QString &loginCode);
    QStringList grantedOf(const QString &loginCode);
    void typeAccount(AccountEditor &form, const QString &login, const QString &name, const QString &passwd,
                     const QString &role);
    // Looks a control up by object name and ends the whole run with qFatal when it is absent.
    // QVERIFY can't be used here, since it returns without a value and this function must return a
    // pointer. Callers can therefore use the result without a null check.
    template<typename T> T *child(QObject &form, const QString &name)
    {
        T *w = form.findChild<T *>(name);
        if (!w)
            qFatal("missing control");
        return w;
    }

};

void TestAccounts::init()
{
    QVERIFY(openFixture());
    addAccount(QStringLiteral("admin"), QStringLiteral("initial1234"), true);
}

void TestAccounts::cleanup()
{
    closeFixture();
}

// A failing QVERIFY in here leaves just this helper: the failure is recorded, but the calling test
// carries on with the account absent.
void TestAccounts::addAccount(const QString &loginCode, const QString &password, bool userAdmin)
{
    // Every added account gets the same name and role, 管理员, and later tests compare against that
    // text. The permission columns not listed here keep the table's defaults. QuickPasswordCost is
    // passed for the hash, and the password itself is not stored.
    QVERIFY(m_store->ExecSql(QStringLiteral("insert into yhxx (LoginCode, Passwd, UserName, ClassType, _用户管理) "
                                            "values (?, ?, ?, ?, ?)"),
                             {loginCode, PasswordHash(password, QuickPasswordCost), QStringLiteral("管理员"),
                              QStringLiteral("管理员"), userAdmin ? 1 : 0}));
}

QString TestAccounts::passwdOf(const QString &loginCode)
{
    return m_store->SqlScalar(QStringLiteral("select Passwd from yhxx where LoginCode=?"), {loginCode});
}

// Reads one permission column at a time and keeps those whose value is the text "1"; 0 or null
// counts as not granted. The result follows the order of permissionColumns(), so an expected list
// must be written in that order. The column name goes in through arg() because SQL can't bind an
// identifier as a parameter.
QStringList TestAccounts::grantedOf(const QString &loginCode)
{
    QStringList granted;
    for (const QString &column : AccountEditor::permissionColumns())
        if (m_store->SqlScalar(QStringLiteral("select \"%1\" from yhxx where LoginCode=?").arg(column), {loginCode}) ==
            QLatin1String("1"))
            granted << column;
    return granted;
}

// Fills the boxes by program, without key events and without leaving a box. The check that runs
// when the login box is left is thus bypassed, and whatever is refused afterwards is refused by
// the save itself.
void TestAccounts::typeAccount(AccountEditor &form, const QString &login, const QString &name, const QString &passwd,
                               const QString &role)
{
    child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->setText(login);
    child<QLineEdit>(form, QStringLiteral("Edit_UserName"))->setText(name);
    child<QLineEdit>(form, QStringLiteral("Edit_Passwd"))->setText(passwd);
    child<QComboBox>(form, QStringLiteral("Comb_ClassType"))->setEditText(role);
}

void TestAccounts::newAccountStartsWithoutPermissions_data()
{
    // Three ways of getting ticked permissions into the store: saving, closing the form with its
    // button, and moving to another row.
    QTest::addColumn<QString>("post");
    QTest::newRow("保存") << QStringLiteral("save");
    QTest::newRow("关闭") << QStringLiteral("close");
    QTest::newRow("another account") << QStringLiteral("scroll");
}

void TestAccounts::newAccountStartsWithoutPermissions()
{
    QFETCH(QString, post);
    AccountEditor form(m_ctx);
    // FormShow is called directly, so the form loads its accounts without a window having to
    // appear. The permission group is enabled straight away because the form already stands on
    // admin.
    form.FormShow();
    auto *group = child<QGroupBox>(form, QStringLiteral("GroupBoxPermission"));
    QVERIFY(group->isEnabled());

    form.BtnNewClick();
    QVERIFY(!child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->isReadOnly());
    // While the new account has no row yet, its permissions can't be ticked. The group comes back
    // after the first save, as checked below.
    QVERIFY(!group->isEnabled());
    typeAccount(form, QStringLiteral("clerk"), QStringLiteral("张三"), QStringLiteral("pw123"),
                QStringLiteral("农业部"));
    form.BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(grantedOf(QStringLiteral("clerk")).isEmpty());
    QVERIFY(VerifyPassword(QStringLiteral("pw123"), passwdOf(QStringLiteral("clerk")), m_ctx.deployment));
    // After the save the form stands on the new row and treats it as an existing account: the
    // login code is locked and the password box is empty again.
    QCOMPARE(form.model()->loginCode(form.currentRow()), QStringLiteral("clerk"));
    QVERIFY(child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->isReadOnly());
    QVERIFY(child<QLineEdit>(form, QStringLiteral("Edit_Passwd"))->text().isEmpty());
    QVERIFY(group->isEnabled());

    child<QCheckBox>(form, QStringLiteral("DBCheckBoxEh2"))->click();
    child<QCheckBox>(form, QStringLiteral("DBCheckBoxEh8"))->click();
    child<QCheckBox>(form, QStringLiteral("DBCheckBoxEh17"))->click();
    // A tick is held by the form at first; the table still shows no permission until one of the
    // three actions below posts it.
    QVERIFY(grantedOf(QStringLiteral("clerk")).isEmpty());

    if (post == QLatin1String("save"))
        form.BtnSaveClick();
    else if (post == QLatin1String("close"))
        form.BtnCloseClick();
    else
        form.selectRow(form.model()->rowOf(QStringLiteral("admin")));

    // Listed in column order, as grantedOf returns them, which need not be the order of the
    // numbers in the check box names.
    const QStringList expected = {QStringLiteral("_2_农村实用人才"), QStringLiteral("_数据字典"),
                                  QStringLiteral("_11_律师人才")};
    QCOMPARE(grantedOf(QStringLiteral("clerk")), expected);
    // The ticks must land on clerk even when the form has moved on to admin, so admin keeps
    // exactly the one right it was seeded with.
    QCOMPARE(grantedOf(QStringLiteral("admin")), QStringList{QStringLiteral("_用户管理")});
}

// Escape is the way out that discards: the same kind of tick that the close button writes is
// dropped here, and the dialog ends as Rejected.
void TestAccounts::escapeDropsTickedPermissions()
{
    AccountEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    child<QCheckBox>(form, QStringLiteral("DBCheckBoxEh6"))->click();
    QTest::keyClick(child<QLineEdit>(form, QStringLiteral("Edit_UserName")), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(grantedOf(QStringLiteral("admin")), QStringList{QStringLiteral("_用户管理")});
}

// An empty password box means "leave the password alone" for an existing account, while text in it
// replaces the hash. Both cases run on the same form, one save after the other.
void TestAccounts::existingAccountKeepsOrReplacesPassword()
{
    addAccount(QStringLiteral("clerk"), QStringLiteral("old-pass"));
    AccountEditor form(m_ctx);
    form.FormShow();
    // The row is looked up by login code, so the test doesn't depend on how the list is sorted.
    form.selectRow(form.model()->rowOf(QStringLiteral("clerk")));
    auto *login = child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"));
    QCOMPARE(login->text(), QStringLiteral("clerk"));
    QVERIFY(login->isReadOnly());

    child<QLineEdit>(form, QStringLiteral("Edit_UserName"))->setText(QStringLiteral("李四"));
    child<QComboBox>(form, QStringLiteral("Comb_ClassType"))->setEditText(QStringLiteral("统战部"));
    form.BtnSaveClick();
    QCOMPARE(m_prompt.lastText(), QStringLiteral("保存成功！"));
    // Joining both columns lets one scalar query check name and role together.
    QCOMPARE(
        m_store->SqlScalar(QStringLiteral("select UserName || '/' || ClassType from yhxx where LoginCode='clerk'")),
        QStringLiteral("李四/统战部"));
    // The name and role were saved with an empty password box, and the old password must still
    // verify.
    QVERIFY(VerifyPassword(QStringLiteral("old-pass"), passwdOf(QStringLiteral("clerk")), m_ctx.deployment));

    child<QLineEdit>(form, QStringLiteral("Edit_Passwd"))->setText(QStringLiteral("new-pass"));
    form.BtnSaveClick();
    const QString stored = passwdOf(QStringLiteral("clerk"));
    QVERIFY(isPasswordHash(stored));
    // Guards against the typed text being stored as it is or as part of the stored value.
    QVERIFY(!stored.contains(QStringLiteral("new-pass")));
    QVERIFY(VerifyPassword(QStringLiteral("new-pass"), stored, m_ctx.deployment));
    QVERIFY(!VerifyPassword(QStringLiteral("old-pass"), stored, m_ctx.deployment));
    QVERIFY(child<QLineEdit>(form, QStringLiteral("Edit_Passwd"))->text().isEmpty());
    QVERIFY(!m_prompt.anyShownBusy());
    // overrideCursor() returns null once every override has been restored, so a wait cursor left
    // behind by the save would show up here.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestAccounts::duplicateLoginCodeRefused()
{
    AccountEditor form(m_ctx);
    form.show();
    // An active window is awaited, not just an exposed one, because hasFocus() is true only inside
    // the active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *login = child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"));

    // Leaving the box by Tab or Enter: refused at once, letter case ignored, focus kept.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        // Clearing the record lets each pass compare the complete list of messages, so a warning
        // shown twice for one key press fails too.
        m_prompt.clear();
        form.BtnNewClick();
        QTest::keyClicks(login, QStringLiteral("ADMIN"));
        QTest::keyClick(login, key);
        // QTRY_COMPARE keeps processing events while it polls, which allows for a refusal raised
        // after the key press has returned.
        QTRY_COMPARE(m_prompt.texts(), QStringList{QStringLiteral("帐户已经存在，请重新输入帐户！")});
        QVERIFY(login->text().isEmpty());
        QVERIFY(login->hasFocus());
    }

    // On save, even when the box was never left.
    m_prompt.clear();
    // The form is still in its new-account state from the last pass of the loop. The login is set
    // by program, so the duplicate has to be caught by the save. "Admin" differs from the stored
    // "admin" in letter case alone.
    typeAccount(form, QStringLiteral("Admin"), QStringLiteral("王五"), QStringLiteral("pw"), QStringLiteral("管理员"));
    form.BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("帐户已经存在，请重新输入帐户！")});
    QVERIFY(login->text().isEmpty());
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("1"));

    // A shown account's own login code is not a duplicate.
    m_prompt.clear();
    // Row 0 is admin, the sole account. Running the exit check on it must return true and stay
    // silent, although its login code is of course found in the table.
    form.selectRow(0);
    QVERIFY(form.Edit_LoginCodeExit());
    QVERIFY(m_prompt.texts().isEmpty());
}

// Each new-account row fills one more box than the row before, which pins the order of the checks:
// login, name, password, role. In "no name" the password and role are missing too, yet the message
// asks for the name. The focus column names the box the user is sent to.
void TestAccounts::saveChecksInOrder_data()
{
    QTest::addColumn<bool>("creating");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("nothing") << true << QString() << QString() << QString() << QString()
                             << QStringLiteral("请输入帐户！") << QStringLiteral("Edit_LoginCode");
    QTest::newRow("no name") << true << QStringLiteral("u1") << QString() << QString() << QString()
                             << QStringLiteral("请输入姓名！") << QStringLiteral("Edit_UserName");
    QTest::newRow("new without password")
        << true << QStringLiteral("u1") << QStringLiteral("n") << QString() << QString()
        << QStringLiteral("请输入密码！") << QStringLiteral("Edit_Passwd");
    QTest::newRow("no role") << true << QStringLiteral("u1") << QStringLiteral("n") << QStringLiteral("p") << QString()
                             << QStringLiteral("请请选择角色！") << QStringLiteral("Comb_ClassType");
    // Here the password is empty as well, but the account exists, so the password check is passed
    // over and the missing role is reported.
    QTest::newRow("existing, no role") << false << QStringLiteral("admin") << QStringLiteral("n") << QString()
                                       << QString() << QStringLiteral("请请选择角色！")
                                       << QStringLiteral("Comb_ClassType");
}

void TestAccounts::saveChecksInOrder()
{
    QFETCH(bool, creating);
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QString, passwd);
    QFETCH(QString, role);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    AccountEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (creating)
        form.BtnNewClick();
    typeAccount(form, login, name, passwd, role);
    // The stored hash is kept to prove that a refused save leaves the password column as it was.
    const QString before = passwdOf(QStringLiteral("admin"));
    form.BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{message});
    // An editable combo box can give the focus to its inner line edit. When the focused widget has
    // no name, its parent's name is compared instead, which yields Comb_ClassType for the role.
    QCOMPARE(QApplication::focusWidget()->objectName().isEmpty()
                 ? QApplication::focusWidget()->parentWidget()->objectName()
                 : QApplication::focusWidget()->objectName(),
             focus);
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("1"));
    // No where clause is needed with a single row. In the existing-account case the name box held
    // "n", so finding 管理员 shows that the edit was not written.
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select UserName from yhxx")), QStringLiteral("管理员"));
    QCOMPARE(passwdOf(QStringLiteral("admin")), before);
}

// The rule depends on the exact text "admin": "Admin" leaves the box enabled, unlike the duplicate
// check, which ignores letter case.
void TestAccounts::userAdminBoxDisabledOnlyForAdmin_data()
{
    QTest::addColumn<QString>("loginCode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("admin") << QStringLiteral("admin") << false;
    QTest::newRow("Admin") << QStringLiteral("Admin") << true;
    QTest::newRow("clerk") << QStringLiteral("clerk") << true;
}

void TestAccounts::userAdminBoxDisabledOnlyForAdmin()
{
    QFETCH(QString, loginCode);
    QFETCH(bool, enabled);
    // The seeded admin goes first. Otherwise the "admin" row would clash with it, and "Admin"
    // would be tested beside an account differing from it in letter case alone.
    m_store->ExecSql(QStringLiteral("delete from yhxx"));
    addAccount(QStringLiteral("other"), QStringLiteral("pw"));
    addAccount(loginCode, QStringLiteral("pw"), true);

    AccountEditor form(m_ctx);
    form.FormShow();
    auto *box = child<QCheckBox>(form, QStringLiteral("DBCheckBoxEh10"));
    // In the "admin" case this also shows that the form did not open on that account, so the
    // change seen after selectRow comes from the move.
    QVERIFY(box->isEnabled());
    form.selectRow(form.model()->rowOf(loginCode));
    QCOMPARE(box->isEnabled(), enabled);
    // Disabling the box must not hide the right: the account was added with the value 1, and the
    // tick stays visible in every case.
    QVERIFY(box->isChecked());
    form.selectRow(form.model()->rowOf(QStringLiteral("other")));
    // Going back to the other account enables the box again, so the state is worked out anew for
    // the row shown and doesn't stick.
    QVERIFY(box->isEnabled());
}

// Answers are queued before each click because the question is asked and answered inside
// BtnDelClick. The account count runs 2, 2 after a refusal, then 1 and finally 0.
void TestAccounts::deleteAsksFirst()
{
    addAccount(QStringLiteral("clerk"), QStringLiteral("pw"));
    AccountEditor form(m_ctx);
    form.FormShow();
    form.selectRow(form.model()->rowOf(QStringLiteral("clerk")));

    m_prompt.hintAnswers.enqueue(false);
    form.BtnDelClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("删除帐户[clerk]，是否确定？")});
    QCOMPARE(m_prompt.shown.last().kind, QStringLiteral("hint"));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("2"));

    m_prompt.hintAnswers.enqueue(true);
    form.BtnDelClick();
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select LoginCode from yhxx")), QStringLiteral("admin"));
    // With clerk gone, the form must move to the remaining account and show it, so that the next
    // delete acts on admin.
    QCOMPARE(child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->text(), QStringLiteral("admin"));

    // The built-in account is not protected; the empty list leaves only "新增".
    m_prompt.hintAnswers.enqueue(true);
    form.BtnDelClick();
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select count(*) from yhxx")), QStringLiteral("0"));
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(!child<QGroupBox>(form, QStringLiteral("GroupBoxPermission"))->isEnabled());
    m_prompt.clear();
    // With an empty list the button does nothing at all. No answer is queued, and an unexpected
    // question would be recorded by the prompt.
    form.BtnDelClick();
    QVERIFY(m_prompt.texts().isEmpty());
}

// Fills a new account from the keyboard alone, apart from the role text. Enter moves from login to
// name, password and role; in the role box, the last one, it saves. Every step checks the focus
// first, because the next keys are sent to the box that should have received it.
void TestAccounts::enterMovesThroughTheBoxesAndSaves()
{
    AccountEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.BtnNewClick();
    auto *login = child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"));
    QVERIFY(login->hasFocus());
    QTest::keyClicks(login, QStringLiteral("clerk"));
    QTest::keyClick(login, Qt::Key_Return);
    auto *name = child<QLineEdit>(form, QStringLiteral("Edit_UserName"));
    QVERIFY(name->hasFocus());
    QTest::keyClicks(name, QStringLiteral("zhang"));
    QTest::keyClick(name, Qt::Key_Return);
    auto *passwd = child<QLineEdit>(form, QStringLiteral("Edit_Passwd"));
    QVERIFY(passwd->hasFocus());
    QTest::keyClicks(passwd, QStringLiteral("secret"));
    // Qt::Key_Enter is the key on the numeric pad and Key_Return the main one; the form has to
    // treat them alike.
    QTest::keyClick(passwd, Qt::Key_Enter);
    auto *role = child<QComboBox>(form, QStringLiteral("Comb_ClassType"));
    QVERIFY(role->hasFocus());
    role->setEditText(QStringLiteral("农业部"));
    // The key goes to the combo box's inner line edit, where a user's typing would arrive.
    QTest::keyClick(role->lineEdit(), Qt::Key_Return);
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("保存成功！")});
    QVERIFY(VerifyPassword(QStringLiteral("secret"), passwdOf(QStringLiteral("clerk")), m_ctx.deployment));
    QCOMPARE(m_store->SqlScalar(QStringLiteral("select ClassType from yhxx where LoginCode='clerk'")),
             QStringLiteral("农业部"));
}

void TestAccounts::tabGoesDownEachColumnAndLeavesTheList()
{
    AccountEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Puts the focus on the named widget, presses Tab and returns the name of the widget that has
    // the focus afterwards, or an empty string when none has.
    const auto tabFrom = [&form](const QString &name) {
        QWidget *from = form.findChild<QWidget *>(name);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // The Tab order follows the layout and not the numbers: box 5 leads to box 12, and box 17
    // leads back to box 6.
    QCOMPARE(tabFrom(QStringLiteral("DBCheckBoxEh5")), QStringLiteral("DBCheckBoxEh12"));
    QCOMPARE(tabFrom(QStringLiteral("DBCheckBoxEh17")), QStringLiteral("DBCheckBoxEh6"));
    // A table view by default uses Tab to step through its own cells, which would trap the focus
    // in the list. Here Tab has to leave it for the first button.
    QCOMPARE(tabFrom(QStringLiteral("DBGridEh1")), QStringLiteral("BtnNew"));
}

void TestAccounts::findLineMovesToTheAccount()
{
    addAccount(QStringLiteral("clerk"), QStringLiteral("pw"));
    AccountEditor form(m_ctx);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *grid = child<QTableView>(form, QStringLiteral("DBGridEh1"));
    // Below the seventeen permission boxes the list still shows several accounts whole.
    QVERIFY(grid->viewport()->height() >= 5 * grid->verticalHeader()->defaultSectionSize());
    grid->setFocus();
    // Ctrl+F in the list opens the find line and moves the focus there.
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    auto *find = child<QLineEdit>(form, QStringLiteral("DBGridEh1FindEdit"));
    QVERIFY(find->hasFocus());
    // Three letters in the wrong case are enough: "CLE" finds clerk, and the edit boxes follow the
    // row found.
    QTest::keyClicks(find, QStringLiteral("CLE"));
    QCOMPARE(child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->text(), QStringLiteral("clerk"));
    // Escape in the find line ends the search alone. The form stays open and the list gets the
    // focus back, whereas Escape in an edit box closes the form.
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QVERIFY(grid->hasFocus());
}

void TestAccounts::failedWriteIsNotReportedAsSaved()
{
    // The trigger makes every update on yhxx fail inside the database, while reading still works.
    // The form can load the account but can't save it.
    QVERIFY(m_store->ExecSql(QStringLiteral(
        "create trigger refuse_update before update on yhxx begin select raise(abort, 'refused'); end")));
    AccountEditor form(m_ctx);
    form.FormShow();
    child<QLineEdit>(form, QStringLiteral("Edit_UserName"))->setText(QStringLiteral("新名字"));
    form.BtnSaveClick();
    QCOMPARE(m_prompt.texts(), QStringList{QStringLiteral("保存失败！")});
    // After the failure the box shows the stored name again, so the screen doesn't suggest that
    // the typed one was kept.
    QCOMPARE(child<QLineEdit>(form, QStringLiteral("Edit_UserName"))->text(), QStringLiteral("管理员"));
}

// The session read its rights at login: saving one's own account says when a change takes effect,
// saving another's says nothing.
void TestAccounts::ownRightsAreSaidToWaitForTheNextLogin()
{
    addAccount(QStringLiteral("clerk"), QStringLiteral("pw123"));
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/Log")));
    ActivityLog log(m_dir->path());
    m_ctx.activityLog = &log;
    // The session's login code is in capitals while the table holds "admin"; the note must still
    // appear, so one's own account is recognised regardless of letter case.
    m_ctx.Session = {QStringLiteral("ADMIN"), QStringLiteral("管理员"), QStringLiteral("管理员")};
    QSignalSpy lines(&log, &ActivityLog::lineLogged);
    AccountEditor form(m_ctx);
    form.FormShow();
    const QString note = QStringLiteral("权限将在重新登录后生效");
    for (const QString &account : {QStringLiteral("clerk"), QStringLiteral("admin")}) {
        // Lines logged for the previous account are dropped, so the check below sees just what
        // this selection and save produced.
        lines.clear();
        for (int row = 0; row < form.model()->rowCount(); ++row)
            if (form.model()->loginCode(row) == account)
                form.selectRow(row);
        QCOMPARE(child<QLineEdit>(form, QStringLiteral("Edit_LoginCode"))->text(), account);
        form.BtnSaveClick();
        QCOMPARE(m_prompt.lastText(), QStringLiteral("保存成功！"));
        // The note is looked for at the end of the last logged line. The isEmpty() test comes
        // first because last() on an empty list is not allowed.
        const bool told = !lines.isEmpty() && lines.last().at(0).toString().endsWith(note);
        QCOMPARE(told, account == QLatin1String("admin"));
    }
    // The context must not keep pointing at log, which is a local and ends with this function.
    m_ctx.activityLog = nullptr;
}

// Both boxes hold 32 bytes counted in GBK. The twenty characters take 40 bytes, so sixteen of them
// fit.
void TestAccounts::overlongPasteIsTrimmed_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString twenty = QString(20, QChar(0x5F20)); // 张, two GBK bytes each
    QTest::newRow("login, 32 bytes") << QStringLiteral("Edit_LoginCode") << QString() << twenty << QString(16, QChar(0x5F20));
    // "abc" takes 3 bytes and leaves 29: fourteen characters bring the total to 31, and a
    // fifteenth would make 33. The last byte stays unused, and no character is cut in half.
    QTest::newRow("login, odd byte left over") << QStringLiteral("Edit_LoginCode") << QStringLiteral("abc") << twenty
                                               << QStringLiteral("abc") + QString(14, QChar(0x5F20));
    // 41 bytes are pasted. Sixteen characters fill the box exactly, so the trailing x is lost
    // along with the rest.
    QTest::newRow("name, 32 bytes") << QStringLiteral("Edit_UserName") << QString() << twenty + QStringLiteral("x")
                                    << QString(16, QChar(0x5F20));
    QTest::newRow("fits whole") << QStringLiteral("Edit_UserName") << QString() << QStringLiteral("李四")
                                << QStringLiteral("李四");
}

// A paste longer than the box holds keeps what fits instead of being refused whole.
void TestAccounts::overlongPasteIsTrimmed()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    AccountEditor form(m_ctx);
    form.show();
    auto *edit = child<QLineEdit>(form, box);
    edit->setFocus();
    edit->setText(before);
    // Moves the cursor behind the existing text without selecting it; a selection would be
    // replaced by the paste, and "abc" would be gone.
    edit->end(false);
    QApplication::clipboard()->setText(pasted);
    edit->paste();
    QCOMPARE(edit->text(), kept);
}

// Creates a QApplication, which widgets need, and runs the private slots as tests. The moc output
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
