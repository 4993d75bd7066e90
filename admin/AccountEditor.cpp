/*
 * Maintains the accounts of table yhxx, with a list of them and boxes showing the current one.
 * Choosing a row runs onCurrentRowChanged, which posts the row being left and has
 * ADOQuery1AfterScroll copy the new one into the boxes. The way back is split: BtnSaveClick writes
 * login code, name, password and role by SQL, while a ticked permission goes into AccountListModel
 * and waits there for post(). m_filling marks changes made by the code itself, so they are not
 * taken for the operator's. A writable login box means a new account, a read-only one an existing
 * account.
 */
#include "admin/AccountEditor.h"

#include "admin/AccountListModel.h"
#include "admin/GridFindBar.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "shell/FormWidgets.h"
#include "shell/GbkText.h"
#include "shell/Prompt.h"
#include "shell/WaitCursor.h"
#include "store/Passwords.h"
#include "store/Store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

namespace {

// Sets the minimum height of the list in buildGrid: 5 rows of 22 pixels make 110, plus the header
// and the frame.
constexpr int kVisibleAccounts = 5;

// Ties a check box to its column. The box number and the number inside the column name run apart:
// box 12 belongs to _6_海外高层次人才, so a column has to be looked up here and cannot be built from the
// box number.
struct PermissionBox {
    int number; // DBCheckBoxEh<number>
    const char *caption;
    const char *column;
};

// In the order of the boxes' numbers; the left column shows the categories, the right one the functions.
constexpr PermissionBox kBoxes[] = {
    {1, "非公有制经济组织高层次经营管理人才", "_1_非公有制经济组织高级经营管理人才"},
    {2, "农村实用人才", "_2_农村实用人才"},
    {3, "高层次专业技术人才", "_3_高级专业技术人才"},
    {4, "国有企业高层次经营管理人才", "_4_国有企业高级经营管理人才"},
    {5, "高技能人才", "_5_高技能人才"},
    {6, "增量导出", "_增量导出"},
    {7, "全量导出", "_全量导出"},
    {8, "数据字典", "_数据字典"},
    {9, "参数设置", "_参数设置"},
    {10, "用户管理", "_用户管理"},
    {11, "修改密码", "_修改密码"},
    {12, "海外高层次人才", "_6_海外高层次人才"},
    {13, "高层次创新创业人才", "_7_高层次创新创业人才"},
    {14, "高层次社会工作人才", "_8_高层次社会工作人才"},
    {15, "高层次宣传文化人才", "_9_高层次宣传文化人才"},
    {16, "高层次旅游服务人才", "_10_高层次旅游服务人才"},
    {17, "律师人才", "_11_律师人才"},
};
// A zero-based index into kBoxes and m_permissionBoxes, not a box number: entry 9 is the box
// numbered 10. Inserting an entry before it means adjusting this value.
constexpr int kUserAdminBox = 9; // "用户管理"

// Boxes 6 to 11 are the functions of the right-hand column.
constexpr bool isFunctionBox(const PermissionBox &box)
{
    // Tests the box number, not the index; the matching entries of kBoxes are 5 to 10.
    return box.number >= 6 && box.number <= 11;
}

// Suggestions for the role box. It is editable, so a role outside this list can be typed and saved
// as well.
const QStringList kRoles = {QStringLiteral("统战部"), QStringLiteral("农业部"), QStringLiteral("人事劳动保障部"),
                            QStringLiteral("国有资产监督管理委员会"), QStringLiteral("管理员")};

// A new account starts without any permission.
bool insertAccount(Store &store, const QVariantList &loginPasswdNameRole)
{
    // The order must match loginPasswdNameRole, whose values are bound by position: login code,
    // password hash, name, role.
    QStringList columns = {QStringLiteral("LoginCode"), QStringLiteral("Passwd"), QStringLiteral("UserName"),
                           QStringLiteral("ClassType")};
    // Four placeholders for the bound values; the loop then adds a literal 0 for each of the 17
    // permissions, giving 21 columns and 21 values while the caller still binds just four.
    QStringList values(columns.size(), QStringLiteral("?"));
    for (const PermissionBox &box : kBoxes) {
        columns.append(QLatin1Char('"') + QString::fromUtf8(box.column) + QLatin1Char('"'));
        values.append(QStringLiteral("0"));
    }
    return store.ExecSql(QStringLiteral("insert into yhxx (") + columns.join(QStringLiteral(", ")) +
                             QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         loginPasswdNameRole);
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

const QStringList &AccountEditor::permissionColumns()
{
    // Built on the first call and shared afterwards. Its order is that of kBoxes, which lets one
    // index address the check box, the column and the flag in the model.
    static const QStringList columns = [] {
        QStringList list;
        for (const PermissionBox &box : kBoxes)
            list.append(QString::fromUtf8(box.column));
        return list;
    }();
    return columns;
}

// The window hints leave a title without the system's close button; the dialog is left through
// BtnClose or Escape.
AccountEditor::AccountEditor(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FormSystem_yhxx"));
    setWindowTitle(QStringLiteral("用户管理"));
    paintWhite(this);
    resize(416, 520);

    m_tools = recordToolBar(this);

    // The three build steps create the widgets that the layout, the find bar, chainTabOrder and
    // connectControls use below, so they have to run first.
    QWidget *fields = buildFields();
    QWidget *permissionPanel = buildPermissionPanel();
    buildGrid();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(m_tools.bar);
    layout->addWidget(fields);
    layout->addWidget(permissionPanel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(new GridFindBar(m_grid, this));

    chainTabOrder();
    connectControls();
}

// The account's own boxes: login, name, password and role.
QWidget *AccountEditor::buildFields()
{
    auto *fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("RzPanel3"));
    auto *fieldLayout = new QGridLayout(fields);
    m_editLoginCode = new QLineEdit(fields);
    m_editLoginCode->setObjectName(QStringLiteral("Edit_LoginCode"));
    applyGbkLimit(m_editLoginCode, 32);
    m_editUserName = new QLineEdit(fields);
    m_editUserName->setObjectName(QStringLiteral("Edit_UserName"));
    applyGbkLimit(m_editUserName, 32);
    m_editPasswd = new QLineEdit(fields);
    m_editPasswd->setObjectName(QStringLiteral("Edit_Passwd"));
    makePasswordBox(m_editPasswd, 20);
    m_combClassType = new QComboBox(fields);
    m_combClassType->setObjectName(QStringLiteral("Comb_ClassType"));
    // Must come before lineEdit() is used below, since a combo box that is not editable has no
    // line edit.
    m_combClassType->setEditable(true);
    // Keeps a typed role from being added to the drop-down list.
    m_combClassType->setInsertPolicy(QComboBox::NoInsert);
    m_combClassType->addItems(kRoles);
    applyGbkLimit(m_combClassType->lineEdit(), 40);
    // Filling an empty combo box selects its first entry. Clearing that leaves the role blank, and
    // BtnSaveClick refuses a blank role, so it has to be chosen deliberately.
    m_combClassType->setCurrentIndex(-1);
    // Each logical column takes two grid columns, the label at column * 2 and the field right
    // after it: logical column 1 puts its label in 2 and its field in 3.
    const auto addField = [fieldLayout](int row, int column, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, field->parentWidget());
        label->setBuddy(field);
        fieldLayout->addWidget(label, row, column * 2);
        fieldLayout->addWidget(field, row, column * 2 + 1);
    };
    addField(0, 0, QStringLiteral("帐户"), m_editLoginCode);
    addField(0, 1, QStringLiteral("姓名"), m_editUserName);
    addField(1, 0, QStringLiteral("密码"), m_editPasswd);
    addField(1, 1, QStringLiteral("角色"), m_combClassType);
    return fields;
}

// One box for every permission column, categories on the left, functions on the right.
QWidget *AccountEditor::buildPermissionPanel()
{
    auto *permissionPanel = new QWidget(this);
    permissionPanel->setObjectName(QStringLiteral("RzPanel4"));
    auto *panelLayout = new QVBoxLayout(permissionPanel);
    panelLayout->setContentsMargins(6, 0, 6, 0);
    m_permissionGroup = new QGroupBox(QStringLiteral("分配权限"), permissionPanel);
    m_permissionGroup->setObjectName(QStringLiteral("GroupBoxPermission"));
    panelLayout->addWidget(m_permissionGroup);
    auto *boxLayout = new QGridLayout(m_permissionGroup);
    boxLayout->setVerticalSpacing(2);
    // The two columns count their rows separately: boxes 1 to 5 take rows 0 to 4 on the left and
    // boxes 12 to 17 go on at row 5, while boxes 6 to 11 fill rows 0 to 5 on the right.
    int leftRow = 0;
    int rightRow = 0;
    for (int i = 0; i < int(std::size(kBoxes)); ++i) {
        const PermissionBox &def = kBoxes[i];
        auto *box = new QCheckBox(QString::fromUtf8(def.caption), m_permissionGroup);
        box->setObjectName(QStringLiteral("DBCheckBoxEh") + QString::number(def.number));
        const bool function = isFunctionBox(def);
        boxLayout->addWidget(box, function ? rightRow++ : leftRow++, function ? 1 : 0);
        // Passes on the index i and not the box number, because the model addresses its flags by
        // index. Appending in loop order below keeps m_permissionBoxes in step with kBoxes.
        connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { onPermissionToggled(i, checked); });
        m_permissionBoxes.append(box);
    }
    return permissionPanel;
}

// The read-only list of accounts the boxes show.
void AccountEditor::buildGrid()
{
    // The model starts empty; FormShow loads the accounts. It gets the columns in box order, so
    // flag i belongs to check box i.
    m_model = new AccountListModel(*m_ctx.store, permissionColumns(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setAlternatingRowColors(true);
    // A read-only list: Tab leaves it instead of walking its cells for ever.
    m_grid->setTabKeyNavigation(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The minimum height below counts with the same 22 pixels per row; change both together.
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // The list shows a handful of accounts at once, not a sliver under the permission boxes.
    m_grid->setMinimumHeight(m_grid->horizontalHeader()->sizeHint().height() + kVisibleAccounts * 22 +
                             2 * m_grid->frameWidth());
}

void AccountEditor::chainTabOrder()
{
    // The boxes first, column by column as they are shown, the tool bar last.
    QList<QWidget *> chain = {m_editLoginCode, m_editUserName, m_editPasswd, m_combClassType};
    // Function boxes are collected apart because their numbers lie between the categories: the
    // chain runs through boxes 1 to 5 and 12 to 17, then 6 to 11, then the list and the buttons.
    QList<QWidget *> functionBoxes;
    for (int i = 0; i < m_permissionBoxes.size(); ++i)
        (isFunctionBox(kBoxes[i]) ? functionBoxes : chain).append(m_permissionBoxes.at(i));
    chain << functionBoxes << m_grid << m_tools.btnNew << m_tools.btnDel << m_tools.btnSave << m_tools.btnClose;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void AccountEditor::connectControls()
{
    connect(m_tools.btnNew, &QPushButton::clicked, this, &AccountEditor::BtnNewClick);
    connect(m_tools.btnDel, &QPushButton::clicked, this, &AccountEditor::BtnDelClick);
    connect(m_tools.btnSave, &QPushButton::clicked, this, &AccountEditor::BtnSaveClick);
    connect(m_tools.btnClose, &QPushButton::clicked, this, &AccountEditor::BtnCloseClick);
    // The view gets this selection model from setModel() in buildGrid. Giving the view another
    // model later would replace it and leave this connection on the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccountEditor::onCurrentRowChanged);

    // The list is watched for Escape too. The combo box and its line edit are separate objects, so
    // both need the filter for Enter to save from the role box.
    for (QWidget *w : std::initializer_list<QWidget *>{m_editLoginCode, m_editUserName, m_editPasswd, m_combClassType,
                                                       m_combClassType->lineEdit(), m_grid})
        w->installEventFilter(this);
}

AccountEditor::~AccountEditor() = default;

// A dialog gets a show event each time it appears again; m_shown limits loading to the first, so
// later ones do not reset the boxes.
void AccountEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// Sets m_shown itself, so a direct call before the window appears also counts as the first
// loading. With an empty list the boxes are in new mode and the focus starts in the login box,
// otherwise in the name box.
void AccountEditor::FormShow()
{
    m_shown = true;
    openList(QString());
    (isNewMode() ? m_editLoginCode : m_editUserName)->setFocus();
}

// Reloads the list and makes the given account current. An empty or unknown login code falls back
// to row 0, and an empty list to -1, which clears the boxes.
void AccountEditor::openList(const QString &currentLoginCode)
{
    // Row changes reported during the reload must not post, because row numbers no longer stand
    // for the same accounts.
    m_filling = true;
    m_model->reload();
    m_filling = false;
    int row = currentLoginCode.isEmpty() ? 0 : m_model->rowOf(currentLoginCode);
    if (row < 0)
        row = 0;
    selectRow(m_model->rowCount() > 0 ? row : -1);
}

int AccountEditor::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Ends in ADOQuery1AfterScroll on each path. The view reports no change when the row is already
// current or when there was none to clear, so those cases call it directly.
void AccountEditor::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->setCurrentIndex(QModelIndex());
        ADOQuery1AfterScroll();
        return;
    }
    if (row == currentRow()) {
        ADOQuery1AfterScroll();
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, AccountListModel::ColumnLoginCode));
}

void AccountEditor::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_filling)
        return;
    // Pending flags are written as soon as their row is left, before the boxes are refilled. A
    // move within one row posts nothing.
    if (previous.isValid() && previous.row() != current.row())
        m_model->post(previous.row());
    ADOQuery1AfterScroll();
}

// Copies the current row into the boxes and sets the mode. With row -1 the model answers with
// empty texts and cleared flags, so the same lines also empty the boxes.
void AccountEditor::ADOQuery1AfterScroll()
{
    const int row = currentRow();
    // setChecked() emits toggled just as a click does. Without this guard, filling the boxes would
    // write flags back into the model.
    m_filling = true;
    m_editLoginCode->setText(m_model->loginCode(row));
    m_editUserName->setText(m_model->userName(row));
    m_combClassType->setEditText(m_model->classType(row));
    // The model holds no passwords, so the box starts blank, and for an existing account a blank
    // box means that the password stays unchanged.
    m_editPasswd->clear();
    for (int i = 0; i < m_permissionBoxes.size(); ++i)
        m_permissionBoxes.at(i)->setChecked(m_model->permission(row, i));
    m_filling = false;

    if (row < 0) {
        // Nothing to bind the boxes to: the only thing left is entering a new account.
        m_editLoginCode->setReadOnly(false);
        m_permissionGroup->setEnabled(false);
        return;
    }
    m_permissionGroup->setEnabled(true);
    // This is what ends new mode: once an existing login code is shown, it can no longer be edited
    // and a save becomes an update.
    if (!m_editLoginCode->text().isEmpty())
        m_editLoginCode->setReadOnly(true);
    // Keeps the box for user administration locked for the account admin, so that its flag cannot
    // be changed here. It is set anew for every row, as the next account may need it unlocked.
    m_permissionBoxes.at(kUserAdminBox)->setEnabled(m_editLoginCode->text() != QLatin1String("admin"));
}

void AccountEditor::onPermissionToggled(int box, bool checked)
{
    if (!m_filling)
        m_model->setPermission(currentRow(), box, checked);
}

// The mode is not stored anywhere else. Changing the read-only state of the login box therefore
// also decides between insert and update in BtnSaveClick.
bool AccountEditor::isNewMode() const
{
    return !m_editLoginCode->isReadOnly();
}

void AccountEditor::BtnNewClick()
{
    // Switches to new mode. The current row of the list and the role in its box stay as they are.
    m_editLoginCode->setReadOnly(false);
    m_editLoginCode->clear();
    m_editUserName->clear();
    m_editPasswd->clear();
    m_editLoginCode->setFocus();
    // The boxes still belong to the current row of the list. Left enabled, a tick meant for the
    // new account would change that other account; permissions can be given once the account is
    // saved and has its own row.
    m_permissionGroup->setEnabled(false);
}

// Looks the code up only in new mode, since an existing account would find itself. An empty box
// passes, so that it can be left; BtnSaveClick insists on a code.
bool AccountEditor::Edit_LoginCodeExit()
{
    if (!isNewMode() || m_editLoginCode->text().isEmpty())
        return true;
    if (!m_ctx.store->SqlExists(QStringLiteral("select 1 from yhxx where LoginCode=?"), {m_editLoginCode->text()}))
        return true;
    // Showing the message and moving the focus back can take the focus from the login box; the
    // flag keeps eventFilter from queuing another check meanwhile.
    m_checkingLoginCode = true;
    m_ctx.prompt->message(QStringLiteral("帐户已经存在，请重新输入帐户！"));
    m_editLoginCode->clear();
    m_editLoginCode->setFocus();
    m_checkingLoginCode = false;
    return false;
}

// Checks the fields in turn, stopping at the first that is missing, then hashes, writes, posts the
// flags and reloads. The password is required only for a new account.
void AccountEditor::BtnSaveClick()
{
    Prompt &prompt = *m_ctx.prompt;
    Store &store = *m_ctx.store;
    const QString loginCode = m_editLoginCode->text();
    const QString userName = m_editUserName->text();
    const QString password = m_editPasswd->text();
    const QString classType = m_combClassType->currentText();
    const bool creating = isNewMode();

    const auto refuse = [&prompt](const QString &text, QWidget *focus) {
        prompt.message(text);
        focus->setFocus();
    };
    if (loginCode.isEmpty())
        return refuse(QStringLiteral("请输入帐户！"), m_editLoginCode);
    if (userName.isEmpty())
        return refuse(QStringLiteral("请输入姓名！"), m_editUserName);
    if (creating && password.isEmpty())
        return refuse(QStringLiteral("请输入密码！"), m_editPasswd);
    if (classType.isEmpty())
        return refuse(QStringLiteral("请请选择角色！"), m_combClassType);

    // Asked again here because the check in eventFilter depends on Enter or a change of focus, and
    // a save can be started while the focus is still in the login box.
    if (creating && store.SqlExists(QStringLiteral("select 1 from yhxx where LoginCode=?"), {loginCode})) {
        prompt.message(QStringLiteral("帐户已经存在，请重新输入帐户！"));
        m_editLoginCode->clear();
        m_editLoginCode->setFocus();
        return;
    }
    // A password is stored only as its hash; a failed hash is a failed save, never an empty password.
    QString hash;
    // The wait cursor covers just the hashing, whose effort is set by passwordCost, and is gone
    // before any message appears.
    if (!password.isEmpty()) {
        WaitCursor busy;
        hash = PasswordHash(password, m_ctx.deployment.passwordCost);
    }
    bool written = false;
    // Goes on if no password was typed, which can only be an existing account by now, or if the
    // hash succeeded. The update without a password leaves the column Passwd out, so the stored
    // hash survives.
    if (password.isEmpty() || !hash.isEmpty()) {
        if (creating)
            written = insertAccount(store, {loginCode, hash, userName, classType});
        else if (password.isEmpty())
            written = store.ExecSql(QStringLiteral("update yhxx set UserName=?, ClassType=? where LoginCode=?"),
                                    {userName, classType, loginCode});
        else
            written =
                store.ExecSql(QStringLiteral("update yhxx set UserName=?, ClassType=?, Passwd=? where LoginCode=?"),
                              {userName, classType, hash, loginCode});
    }
    // Must come before openList(), whose reload replaces the list together with its pending flags.
    // In new mode this concerns the account still current in the list.
    m_model->post(currentRow());
    // Saying "saved" after a failed write would leave the operator with an account that is not there.
    prompt.message(written ? QStringLiteral("保存成功！") : QStringLiteral("保存失败！"));
    // The session read its rights at login; the clerk would otherwise wait for a change that never comes.
    if (written && loginCode.compare(m_ctx.Session.LoginCode, Qt::CaseInsensitive) == 0)
        LogToPane(m_ctx, QStringLiteral("权限将在重新登录后生效"));
    // Shows what the table now holds. A newly inserted account is found by its code and becomes
    // current, which makes the login box read-only and unlocks the permission boxes.
    openList(loginCode);
}

void AccountEditor::BtnDelClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString text = QStringLiteral("删除帐户[") + m_model->loginCode(row) + QStringLiteral("]，是否确定？");
    if (!m_ctx.prompt->hint(text, true))
        return;
    // Removing the row makes the view move its current row. With the guard set,
    // onCurrentRowChanged does not try to post flags for the account just deleted.
    m_filling = true;
    const bool removed = m_model->removeAt(row);
    m_filling = false;
    if (!removed)
        return;
    // The rows below have moved up, so the same number now means the next account. Deleting row 4
    // of five leaves four rows and gives 3; deleting the only row gives -1, which empties the
    // boxes.
    const int next = qMin(row, m_model->rowCount() - 1);
    // Starting from no current row turns selectRow() below into a real change that arrives through
    // onCurrentRowChanged.
    m_grid->setCurrentIndex(QModelIndex());
    selectRow(next);
}

void AccountEditor::BtnCloseClick()
{
    // Closing changes no row, so flags pending on the current one have to be posted here.
    m_model->post(currentRow());
    accept();
}

// Does two jobs: it checks a new login code when its box loses the focus, and lets Enter walk from
// login code to name, password and role, where it saves. Returning true ends the handling of the
// key.
bool AccountEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == m_editLoginCode && !m_checkingLoginCode) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window or opening a popup such as the context menu does not count
        // as leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Checked once the focus has settled on the next control, as leaving the box completes.
            QTimer::singleShot(0, this, [this] {
                // By the time this runs, the dialog may be closed or the focus back in the box;
                // then there is nothing to check.
                if (isVisible() && !m_editLoginCode->hasFocus())
                    Edit_LoginCodeExit();
            });
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        // Unlike BtnCloseClick, Escape posts nothing before it closes the dialog.
        reject();
        return true;
    }
    if (!isEnter(key))
        return QDialog::eventFilter(watched, event);
    if (watched == m_editLoginCode) {
        // Set around the whole step because moving the focus to the name box raises FocusOut,
        // which would otherwise queue a second check of the same code.
        m_checkingLoginCode = true;
        const bool accepted = Edit_LoginCodeExit();
        if (accepted)
            m_editUserName->setFocus();
        m_checkingLoginCode = false;
        return true;
    }
    if (watched == m_editUserName) {
        m_editPasswd->setFocus();
        return true;
    }
    if (watched == m_editPasswd) {
        m_combClassType->setFocus();
        return true;
    }
    if (watched == m_combClassType || watched == m_combClassType->lineEdit()) {
        BtnSaveClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
