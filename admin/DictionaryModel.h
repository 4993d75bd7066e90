#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

class Store;

// The jcxx rows of one type in memory. An edited or appended row stays pending until it is
// posted; rows are addressed in the table by rowid, as ID repeats across types.
class DictionaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnID, ColumnNAME, ColumnType, ColumnCount };

    explicit DictionaryModel(Store &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    // Empties the grid without a type.
    void clear();
    // Loads the stored rows of one type, in table order. false when the query fails (grid emptied).
    bool load(const QString &type);
    QString type() const { return m_type; }

    // Appends an unstored row numbered after the largest stored ID of the type; returns its row.
    int appendNew();
    bool isPending(int row) const;
    bool isStored(int row) const;
    // An appended row that has no name yet: it is never stored, and leaving it drops it.
    bool isBlankNew(int row) const;
    // Writes a pending row; true when nothing was pending or the write succeeded. A row without
    // a name is never written: a blank new row stays unstored (true), a stored row whose name
    // was emptied is refused (false) and keeps its stored name.
    bool post(int row);
    // Removes a row from the grid and, when stored, from the table. false when the delete fails.
    bool removeAt(int row);
    // The largest stored ID of the current type + 1 (1 for a type without entries).
    qint64 nextId() const;

private:
    struct Row {
        qint64 rowId = 0; // 0 while the row has never been stored
        QVariant id;
        QString name;
        QString type;
        bool pending = false;
    };

    Store &m_store;
    QList<Row> m_rows;
    QString m_type;
    bool m_editable = false;
};
