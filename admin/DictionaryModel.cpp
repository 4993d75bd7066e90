/*
 * Holds the jcxx rows of one type in memory and writes them back one at a time. setData() and
 * appendNew() change only memory and mark the row pending; post() turns a pending row into an
 * insert or an update, depending on whether it already has a rowid. Rows are addressed by SQLite's
 * rowid rather than by ID, so the ID itself can be edited.
 */
#include "admin/DictionaryModel.h"

#include "store/Store.h"

DictionaryModel::DictionaryModel(Store &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
}

int DictionaryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DictionaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DictionaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case ColumnID:
        return row.id;
    case ColumnNAME:
        return row.name;
    case ColumnType:
        return row.type;
    default:
        return {};
    }
}

QVariant DictionaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColumnID:
        return QStringLiteral("编号");
    case ColumnNAME:
        return QStringLiteral("名称");
    case ColumnType:
        return QStringLiteral("Type");
    default:
        return {};
    }
}

Qt::ItemFlags DictionaryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid() && index.column() != ColumnType)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DictionaryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_editable || role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    Row &row = m_rows[index.row()];
    if (index.column() == ColumnID) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qlonglong id = text.toLongLong(&ok);
        // Blank text is a valid way to clear the ID, but text that is no number leaves the old one
        // in place: " 12 " gives 12, "" gives null, "-" is refused.
        if (!text.isEmpty() && !ok)
            return false;
        const QVariant newId = text.isEmpty() ? QVariant() : QVariant(id);
        // An unchanged value counts as success without marking the row pending, so opening and
        // closing a cell causes no write.
        if (newId == row.id)
            return true;
        row.id = newId;
    } else if (index.column() == ColumnNAME) {
        const QString name = value.toString().left(50);
        if (name == row.name)
            return true;
        row.name = name;
    } else {
        return false;
    }
    row.pending = true;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void DictionaryModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_type.clear();
    endResetModel();
}

// Replaces all rows, pending ones included, so callers post first. After a failed query the model
// is empty but already carries the new type, and the result is false.
bool DictionaryModel::load(const QString &type)
{
    const auto rows =
        m_store.query(QStringLiteral("select rowid, ID, NAME, Type from jcxx where Type=? order by rowid"), {type});
    beginResetModel();
    m_rows.clear();
    m_type = type;
    if (rows) {
        for (const QVariantList &values : rows->rows) {
            Row row;
            row.rowId = values.value(0).toLongLong();
            row.id = values.value(1);
            row.name = values.value(2).toString();
            row.type = values.value(3).toString();
            m_rows.append(row);
        }
    }
    endResetModel();
    return rows.has_value();
}

// One above the largest stored ID of the current type: 7 gives 8, and a type without any gives 1.
qint64 DictionaryModel::nextId() const
{
    const QString largest = m_store.SqlScalar(QStringLiteral("select max(ID) from jcxx where Type=?"), {m_type});
    return largest.isEmpty() ? 1 : largest.toLongLong() + 1;
}

int DictionaryModel::appendNew()
{
    Row row;
    row.id = nextId();
    row.type = m_type;
    row.pending = true;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(row);
    endInsertRows();
    return at;
}

bool DictionaryModel::isPending(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).pending;
}

bool DictionaryModel::isStored(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).rowId != 0;
}

// A stored row whose name was erased does not count, since it has a rowid. A row number out of
// range gives false.
bool DictionaryModel::isBlankNew(int row) const
{
    return isPending(row) && m_rows.at(row).rowId == 0 && m_rows.at(row).name.trimmed().isEmpty();
}

// True means the row may be left, not that it was written: a row with nothing pending and a new
// one without a name also return true. A stored row whose name was erased returns false and stays
// pending.
bool DictionaryModel::post(int row)
{
    if (!isPending(row))
        return true;
    Row &r = m_rows[row];
    // A nameless entry would show as a blank choice in every form.
    if (r.name.trimmed().isEmpty())
        return r.rowId == 0;
    if (r.rowId == 0) {
        if (!m_store.ExecSql(QStringLiteral("insert into jcxx (ID, NAME, Type) values (?, ?, ?)"),
                             {r.id, r.name, r.type}))
            return false;
        // With the rowid kept, the next post of this row updates it instead of inserting it again.
        r.rowId = m_store.lastInsertRowId();
    } else if (!m_store.ExecSql(QStringLiteral("update jcxx set ID=?, NAME=? where rowid=?"),
                                {r.id, r.name, r.rowId})) {
        return false;
    }
    r.pending = false;
    return true;
}

// The table comes first, so a row whose delete fails stays visible. A row that was never stored is
// dropped from memory alone.
bool DictionaryModel::removeAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const qint64 rowId = m_rows.at(row).rowId;
    if (rowId != 0 && !m_store.ExecSql(QStringLiteral("delete from jcxx where rowid=?"), {rowId}))
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}
