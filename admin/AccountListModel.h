#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class Store;

// The accounts of yhxx in table order with their permission flags. A change of the flags
// stays pending on its row until the row is posted. Passwords are never read into it.
class AccountListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnLoginCode, ColumnUserName, ColumnClassType, ColumnCount };

    // permissionColumns: the boolean columns in the order the editor's boxes use them.
    AccountListModel(Store &store, QStringList permissionColumns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Re-reads every account; false when the query fails (the list is then empty).
    bool reload();
    QString loginCode(int row) const;
    QString userName(int row) const;
    QString classType(int row) const;
    bool permission(int row, int box) const;
    void setPermission(int row, int box, bool granted);
    bool isPending(int row) const;
    // Writes the pending flags of a row; true when nothing was pending or the write succeeded.
    bool post(int row);
    // Deletes the row's account from the table and the list.
    bool removeAt(int row);
    // The row of a login code: the exact spelling first, then ignoring letter case; -1 when absent.
    int rowOf(const QString &loginCode) const;

private:
    struct Account {
        qint64 rowId = 0;
        QString loginCode;
        QString userName;
        QString classType;
        QList<bool> permissions;
        bool pending = false;
    };

    Store &m_store;
    QStringList m_permissionColumns;
    QList<Account> m_accounts;
};
