#pragma once

#include "entry/SubRecordRow.h"
#include "store/Store.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The keys a new sub-record row takes from the person on screen.
struct SubRecordKeys {
    qint64 RYID = 0;
    QString IDCARD;
    int RCLX = 0;
};

// Normalises a typed number to its shortest general form (at most 15 significant digits,
// "." as decimal point): 001.50 -> 1.5. nullopt when the text is empty or not a number.
std::optional<QString> normalisedNumberText(const QString &text);

// The rows of one sub-record table for one person, in memory, like a static-cursor row set:
// the edit of one row at a time is buffered and written to the store when it is posted.
// Column 0..3 are SerialID, RYID, IDCARD and RCLX; the layout's columns follow.
class SubRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString name;
        QString title;
        ColumnKind kind = ColumnKind::Text;
        bool hidden = false;
        bool normaliseNumber = false;
        int maxLength = 0; // declared length of a text column, in characters
        QStringList pickList;
    };

    // What became of a cell text the operator entered.
    enum class Entry { Stored, Unchanged, NotADate, NotAnInteger, NoRow, PostFailed };

    static constexpr int KeyColumnCount = 4;

    SubRecordModel(Store &store, const QString &table, const QList<Column> &columns, QObject *parent = nullptr);

    QString table() const { return m_table; }
    const QList<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // -1 when missing; ignores letter case
    bool isKeyColumn(int column) const { return column < KeyColumnCount; }
    void setPickList(const QString &column, const QStringList &items);

    // Rereads the rows whose RYID equals personId, in store order; drops any unposted edit.
    bool open(qint64 personId);

    // Asked whenever a new row is to start; nullopt refuses it (the person is not saved yet).
    void setNewRowHandler(std::function<std::optional<SubRecordKeys>()> handler);
    // Appends a new row with the handler's keys; -1 when refused. Posts a pending edit of another
    // row first; -1 when that fails.
    int startNewRow(QString *error = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The stored or buffered value of a cell: QString, qlonglong, QDate or a null QVariant.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const { return value(row, columnIndex(column)); }
    // Enters an operator's text into a cell, converting it to the column's kind.
    Entry enterText(int row, int column, const QString &text, QString *error = nullptr);

    // An unposted edit or an unposted new row with something entered in it.
    bool hasPending() const;
    int pendingRow() const { return m_pendingRow; }
    // Writes the pending row now. true when there was nothing to write.
    bool postPending(QString *error = nullptr);
    // Drops the pending edit: a new row disappears, an edited row gets its stored values back.
    void cancelPending();

    // Posting inside a caller's transaction: the caller writes the pending row and, only after
    // the commit, tells the model its SerialID, so the rows in memory always match the store.
    std::optional<SubRecordRow> pendingWrite() const;
    void acceptWritten(qint64 serialId);

    // Deletes the row from the store at once (a row never posted just disappears).
    bool deleteRow(int row, QString *error = nullptr);

    QString lastError() const { return m_lastError; }

private:
    struct Row {
        QVariantList stored;  // as in the store; empty for a row never posted
        QVariantList edited;  // the buffered edit
        bool modified = false;
        bool isNew() const { return stored.isEmpty(); }
    };

    QString selectList() const;
    bool setCell(int row, int column, const QVariant &value, QString *error);

    Store &m_store;
    QString m_table;
    QList<Column> m_columns;
    QList<Row> m_rows;
    int m_pendingRow = -1;
    std::function<std::optional<SubRecordKeys>()> m_newRowHandler;
    QString m_lastError;
};
