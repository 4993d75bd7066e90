#pragma once

#include <QList>
#include <QString>

class QObject;
class Store;
struct AppContext;

// A boolean column of yhxx and the main-window action (by object name) that it enables.
struct PermissionBinding {
    QString column;
    QString action;
};

// The 17 permission columns: categories 1 to 11 in code order, then the six functions.
const QList<PermissionBinding> &permissionBindings();

// Enables the actions (children of actionOwner, found by object name) whose permission column
// holds true in the account's row. Never disables anything; a missing row enables nothing.
void ApplyPermissions(Store &store, const QString &loginCode, QObject *actionOwner);

// Whether the account's row grants the permission column that enables action (by object name).
bool isGranted(Store &store, const QString &loginCode, const QString &action);

// "(" + the permitted category codes 1-11 + ")", or "(9999)" when none; read afresh each call.
QString BuildCategoryScope(Store &store, const QString &loginCode);
QString BuildCategoryScope(const AppContext &ctx);
