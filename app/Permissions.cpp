/*
 * Turns the permission columns of an account's yhxx row into enabled actions and into a bracketed
 * list of category codes. One table of column and action pairs, built once, serves both
 * ApplyPermissions and isGranted, so the two follow the same rules. The row is read again on every
 * call, and a missing row, a missing column or a zero value grants nothing.
 */
#include "app/Permissions.h"

#include "entry/CategoryCatalogue.h"
#include "shell/AppContext.h"
#include "store/Store.h"

#include <QAction>
#include <QObject>

namespace {

// The account's row; empty when it is missing or cannot be read, which grants nothing.
QVariantList accountRow(Store &store, const QString &loginCode, QStringList *columns)
{
    const auto rows = store.query(QStringLiteral("select * from yhxx where LoginCode=?"), {loginCode});
    if (!rows || rows->rows.isEmpty())
        return {};
    *columns = rows->columns;
    return rows->rows.first();
}

bool granted(const QStringList &columns, const QVariantList &row, const QString &column)
{
    const qsizetype i = columns.indexOf(column);
    // indexOf gives -1 for an unknown column, and toLongLong gives 0 for NULL or non-numeric text,
    // so both refuse; any other number, even -1, grants.
    return i >= 0 && i < row.size() && row.at(i).toLongLong() != 0;
}

} // namespace

const QList<PermissionBinding> &permissionBindings()
{
    static const QList<PermissionBinding> bindings = [] {
        QList<PermissionBinding> list;
        for (const CategoryDef &def : categoryCatalogue())
            if (!def.permissionColumn.isEmpty())
                list.append({def.permissionColumn, def.menuAction});
        list.append({QStringLiteral("_增量导出"), QStringLiteral("ExportInfo_ZL")});
        list.append({QStringLiteral("_全量导出"), QStringLiteral("ExportInfo_QL")});
        // The check and the figures are for those who export, in either way.
        for (const char *column : {"_增量导出", "_全量导出"}) {
            // An action may stand in several pairs, and one granted column is enough: with _增量导出 0
            // and _全量导出 1, ExportInfo_Check is still granted.
            list.append({QString::fromUtf8(column), QStringLiteral("ExportInfo_Check")});
            list.append({QString::fromUtf8(column), QStringLiteral("ExportInfo_Stat")});
        }
        list.append({QStringLiteral("_数据字典"), QStringLiteral("System_jcxx")});
        list.append({QStringLiteral("_参数设置"), QStringLiteral("System_Set")});
        list.append({QStringLiteral("_用户管理"), QStringLiteral("System_User")});
        list.append({QStringLiteral("_修改密码"), QStringLiteral("System_Passwd")});
        // Replacing the whole store is for those who administer the accounts.
        list.append({QStringLiteral("_用户管理"), QStringLiteral("System_Backup")});
        return list;
    }();
    return bindings;
}

// Only enables, so actions must start disabled, and a second call for another account keeps what
// the first one enabled. Actions are found by object name; a name without an action is skipped.
void ApplyPermissions(Store &store, const QString &loginCode, QObject *actionOwner)
{
    QStringList columns;
    const QVariantList row = accountRow(store, loginCode, &columns);
    for (const PermissionBinding &b : permissionBindings()) {
        if (!granted(columns, row, b.column))
            continue;
        if (auto *action = actionOwner->findChild<QAction *>(b.action))
            action->setEnabled(true);
    }
}

bool isGranted(Store &store, const QString &loginCode, const QString &action)
{
    QStringList columns;
    const QVariantList row = accountRow(store, loginCode, &columns);
    for (const PermissionBinding &b : permissionBindings()) {
        // A refused pair must not end the search, as a later pair may grant the same action.
        if (b.action == action && granted(columns, row, b.column))
            return true;
    }
    return false;
}

QString BuildCategoryScope(Store &store, const QString &loginCode)
{
    QStringList columns;
    const QVariantList row = accountRow(store, loginCode, &columns);
    QStringList codes;
    for (const CategoryDef &def : categoryCatalogue())
        if (!def.permissionColumn.isEmpty() && granted(columns, row, def.permissionColumn))
            codes.append(QString::number(def.code));
    // Keeps the result from being an empty "()"; codes 3 and 7 would give "(3,7)". No category may
    // use 9999 as its code.
    if (codes.isEmpty())
        codes.append(QStringLiteral("9999"));
    return QLatin1Char('(') + codes.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString BuildCategoryScope(const AppContext &ctx)
{
    // Without a store the scope equals that of an account with no categories.
    return ctx.store ? BuildCategoryScope(*ctx.store, ctx.Session.LoginCode) : QStringLiteral("(9999)");
}
