/*
 * Holds the accounts of yhxx in memory for the list and for the boxes of the editor. reload()
 * fills it from a single query, setPermission() changes a flag in memory and marks the row, and
 * post() writes the flags of a marked row back. Rows are addressed by position towards the caller
 * but by rowid towards the table. The permission columns given at construction fix the order of
 * the flags in the query, in each account and in the update.
 */
#include "admin/AccountListModel.h"

#include "store/Store.h"

#include <utility>

namespace {

// The permission columns have names such as _1_… with Chinese characters, so they go into the
// statements as quoted identifiers.
QString quotedColumn(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// Keeps a reference to the store, which must outlive the model. No account is loaded before
// reload() is called.
AccountListModel::AccountListModel(Store &store, QStringList permissionColumns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_permissionColumns(std::move(permissionColumns))
{
}

int AccountListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt expects of table models.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int AccountListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_accounts.size() || role != Qt::DisplayRole)
        return {};
    const Account &a = m_accounts.at(index.row());
    switch (index.column()) {
    case ColumnLoginCode:
        return a.loginCode;
    case ColumnUserName:
        return a.userName;
    case ColumnClassType:
        return a.classType;
    default:
        return {};
    }
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColumnLoginCode:
        return QStringLiteral("帐户");
    case ColumnUserName:
        return QStringLiteral("姓名");
    case ColumnClassType:
        return QStringLiteral("角色");
    default:
        return {};
    }
}

bool AccountListModel::reload()
{
    // The positions matter: the four fixed columns are read as values 0 to 3 below and flag i as
    // value 4 + i, so flag 9 is value 13.
    QStringList columns = {QStringLiteral("rowid"), QStringLiteral("LoginCode"), QStringLiteral("UserName"),
                           QStringLiteral("ClassType")};
    for (const QString &c : m_permissionColumns)
        columns.append(quotedColumn(c));
    const auto rows = m_store.query(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                                    QStringLiteral(" from yhxx order by rowid"));
    // The query has already finished here, so views see just the swap of the contents. Pending
    // flags of the old list are dropped with it.
    beginResetModel();
    m_accounts.clear();
    if (rows) {
        for (const QVariantList &values : rows->rows) {
            Account a;
            a.rowId = values.value(0).toLongLong();
            a.loginCode = values.value(1).toString();
            a.userName = values.value(2).toString();
            a.classType = values.value(3).toString();
            // Adds one flag per column, which lets setPermission() and post() index the flags
            // without checking their size. A NULL converts to 0 and counts as not granted.
            for (int i = 0; i < m_permissionColumns.size(); ++i)
                a.permissions.append(values.value(4 + i).toLongLong() != 0);
            m_accounts.append(a);
        }
    }
    endResetModel();
    return rows.has_value();
}

QString AccountListModel::loginCode(int row) const
{
    return row >= 0 && row < m_accounts.size() ? m_accounts.at(row).loginCode : QString();
}

QString AccountListModel::userName(int row) const
{
    return row >= 0 && row < m_accounts.size() ? m_accounts.at(row).userName : QString();
}

QString AccountListModel::classType(int row) const
{
    return row >= 0 && row < m_accounts.size() ? m_accounts.at(row).classType : QString();
}

bool AccountListModel::permission(int row, int box) const
{
    // Row -1, meaning no current row, gets false here and an empty text from the getters above, so
    // the editor can clear its boxes without a special case.
    if (row < 0 || row >= m_accounts.size())
        return false;
    return m_accounts.at(row).permissions.value(box, false);
}

void AccountListModel::setPermission(int row, int box, bool granted)
{
    if (row < 0 || row >= m_accounts.size() || box < 0 || box >= m_permissionColumns.size())
        return;
    Account &a = m_accounts[row];
    // Setting the value a flag already has does not mark the row, so it causes no write.
    if (a.permissions.at(box) == granted)
        return;
    a.permissions[box] = granted;
    // No dataChanged is emitted, because the flags are not among the columns that data() returns.
    a.pending = true;
}

bool AccountListModel::isPending(int row) const
{
    return row >= 0 && row < m_accounts.size() && m_accounts.at(row).pending;
}

bool AccountListModel::post(int row)
{
    // A row out of range is not pending either, so post(-1) succeeds without a statement and the
    // editor can call it with no row selected.
    if (!isPending(row))
        return true;
    Account &a = m_accounts[row];
    QStringList assignments;
    QVariantList values;
    // Writes all the flags, not just the changed ones. Their values come in column order, and the
    // rowid must be appended last to meet the placeholder in the where clause.
    for (int i = 0; i < m_permissionColumns.size(); ++i) {
        assignments.append(quotedColumn(m_permissionColumns.at(i)) + QStringLiteral("=?"));
        values.append(a.permissions.at(i) ? 1 : 0);
    }
    values.append(a.rowId);
    if (!m_store.ExecSql(QStringLiteral("update yhxx set ") + assignments.join(QStringLiteral(", ")) +
                             QStringLiteral(" where rowid=?"),
                         values))
        return false;
    // Reached only after a successful write; after a failed one the row stays pending and a later
    // post() tries again.
    a.pending = false;
    return true;
}

bool AccountListModel::removeAt(int row)
{
    if (row < 0 || row >= m_accounts.size())
        return false;
    // The table goes first: if the delete fails, the list still shows the account.
    if (!m_store.ExecSql(QStringLiteral("delete from yhxx where rowid=?"), {m_accounts.at(row).rowId}))
        return false;
    beginRemoveRows({}, row, row);
    m_accounts.removeAt(row);
    endRemoveRows();
    return true;
}

int AccountListModel::rowOf(const QString &loginCode) const
{
    // Two passes, so that an exact match further down beats an earlier one in other letter case:
    // with ADMIN in row 0 and admin in row 1, looking for admin gives 1.
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).loginCode == loginCode)
            return i;
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).loginCode.compare(loginCode, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
