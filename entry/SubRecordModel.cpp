/*
 * Holds one person's rows of one table and writes them back a row at a time. Each row keeps two
 * value lists: stored, as last read or written, and edited, as shown. enterText converts typed
 * text and setCell puts it in edited, making that row the pending one; postPending then writes it
 * and acceptWritten copies edited to stored, or cancelPending goes back to stored. One row at most
 * is pending, so a change in another row posts the earlier one first.
 */
#include "entry/SubRecordModel.h"

#include "entry/DateField.h"
#include "store/Schema.h"

#include <cmath>

namespace {

// Values as the store takes them and as the grid shows them: dates as QDate, integers as qlonglong.
QVariant fromStore(const QVariant &value, ColumnKind kind)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDate date = storedDate(value);
        // A value that does not read as a date is kept as it came, so it stays visible and is not
        // emptied by a later write of the row. Integers are treated alike.
        return date.isValid() ? QVariant(date) : value;
    }
    case ColumnKind::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        return ok ? QVariant(number) : value;
    }
    default:
        return value.toString();
    }
}

} // namespace

std::optional<QString> normalisedNumberText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return QString::number(number, 'g', 15);
}

// The key columns are addressed by position elsewhere: 0 in pendingWrite and acceptWritten, 1 to 3
// in startNewRow. Their order must therefore stay as it is, and the caller's columns start at
// index 4.
SubRecordModel::SubRecordModel(Store &store, const QString &table, const QList<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_table(table)
{
    m_columns = {
        {QStringLiteral("SerialID"), QStringLiteral("SerialID"), ColumnKind::Integer, true, false, 0, {}},
        {QStringLiteral("RYID"), QStringLiteral("RYID"), ColumnKind::Integer, true, false, 0, {}},
        {QStringLiteral("IDCARD"), QStringLiteral("IDCARD"), ColumnKind::Text, true, false, 20, {}},
        {QStringLiteral("RCLX"), QStringLiteral("RCLX"), ColumnKind::Integer, true, false, 0, {}},
    };
    m_columns.append(columns);
}

int SubRecordModel::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown column name is ignored. No signal is needed, as the delegate reads the list whenever
// it creates an editor.
void SubRecordModel::setPickList(const QString &column, const QStringList &items)
{
    const int index = columnIndex(column);
    if (index >= 0)
        m_columns[index].pickList = items;
}

QString SubRecordModel::selectList() const
{
    QStringList names;
    for (const Column &column : m_columns)
        names.append(quotedIdentifier(column.name));
    return names.join(QLatin1String(", "));
}

// Drops a pending edit without posting it. If the query fails the model is left empty, but the
// reset is still completed so that views stay in step.
bool SubRecordModel::open(qint64 personId)
{
    beginResetModel();
    m_rows.clear();
    m_pendingRow = -1;
    const auto rows = m_store.query(QStringLiteral("select %1 from %2 where RYID = ?").arg(selectList(), quotedIdentifier(m_table)),
                                    {personId});
    if (rows) {
        for (const QVariantList &stored : rows->rows) {
            Row row;
            for (int i = 0; i < m_columns.size(); ++i)
                row.stored.append(fromStore(stored.value(i), m_columns.at(i).kind));
            row.edited = row.stored;
            m_rows.append(row);
        }
    } else {
        m_lastError = m_store.lastError();
    }
    endResetModel();
    return rows.has_value();
}

void SubRecordModel::setNewRowHandler(std::function<std::optional<SubRecordKeys>()> handler)
{
    m_newRowHandler = std::move(handler);
}

// The handler is asked before anything is inserted, so a refusal adds no row. error is filled when
// the earlier row cannot be posted and stays untouched when the handler is absent or declines.
int SubRecordModel::startNewRow(QString *error)
{
    if (!postPending(error))
        return -1;
    if (!m_newRowHandler)
        return -1;
    const auto keys = m_newRowHandler();
    if (!keys)
        return -1;
    Row row;
    for (int i = 0; i < m_columns.size(); ++i)
        row.edited.append(QVariant());
    row.edited[1] = QVariant(qlonglong(keys->RYID));
    row.edited[2] = keys->IDCARD;
    row.edited[3] = QVariant(qlonglong(keys->RCLX));
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(row);
    endInsertRows();
    m_pendingRow = at;
    return at;
}

int SubRecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SubRecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SubRecordModel::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).edited.value(column);
}

// Both roles give the same text, so the delegate can tell by comparing strings whether the
// operator changed the cell.
QVariant SubRecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = value(index.row(), index.column());
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v.toString();
}

QVariant SubRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? m_columns.at(section).title : QVariant();
    return section == m_pendingRow && m_rows.value(section).isNew() ? QStringLiteral("*") : QString();
}

Qt::ItemFlags SubRecordModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isKeyColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool SubRecordModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const Entry entry = enterText(index.row(), index.column(), value.toString());
    return entry == Entry::Stored || entry == Entry::Unchanged;
}

// Converts first and stores last, so refused text changes neither the cell nor the pending row.
// Blank text in a date or integer column empties the cell.
SubRecordModel::Entry SubRecordModel::enterText(int row, int column, const QString &text, QString *error)
{
    if (row < 0 || row >= m_rows.size() || column < KeyColumnCount || column >= m_columns.size())
        return Entry::NoRow;
    const Column &def = m_columns.at(column);
    QVariant value;
    switch (def.kind) {
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (!text.trimmed().isEmpty()) {
            const auto date = parseDateText(text);
            if (!date) {
                if (error)
                    *error = QStringLiteral("“%1”不是有效的日期，请按“年-月-日”输入，如：2008-08-08。").arg(text);
                return Entry::NotADate;
            }
            value = *date;
        }
        break;
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        if (!text.trimmed().isEmpty()) {
            bool ok = false;
            // toInt limits the value to 32 bits, so 3000000000 is refused. The number is then held
            // as qlonglong, the type fromStore gives integer columns, so that setCell can compare
            // them.
            const int number = text.trimmed().toInt(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("“%1”不是有效的整数。").arg(text);
                return Entry::NotAnInteger;
            }
            value = qlonglong(number);
        }
        break;
    default:
        if (def.normaliseNumber) {
            // Not a number, or nothing: the cell keeps what it had.
            const auto normalised = normalisedNumberText(text);
            if (!normalised)
                return Entry::Unchanged;
            value = *normalised;
        } else {
            value = text;
        }
        break;
    }
    if (!setCell(row, column, value, error))
        return Entry::PostFailed;
    return Entry::Stored;
}

// If the other pending row cannot be posted, the new value is not entered. A blank new row dropped
// by that post is the last one, so row still means the same row.
bool SubRecordModel::setCell(int row, int column, const QVariant &value, QString *error)
{
    if (m_pendingRow >= 0 && m_pendingRow != row) {
        if (!postPending(error))
            return false;
    }
    // Taken after the post, which can remove a row and would leave an earlier reference dangling.
    Row &r = m_rows[row];
    const QVariant old = r.edited.value(column);
    const bool same = (old.isNull() && value.isNull())
        || (!old.isNull() && !value.isNull() && old == value && old.metaType() == value.metaType());
    // Even an unchanged value makes the row pending; unless modified is set, postPending writes
    // nothing for it.
    m_pendingRow = row;
    if (same)
        return true;
    r.edited[column] = value;
    r.modified = true;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
    return true;
}

bool SubRecordModel::hasPending() const
{
    if (m_pendingRow < 0 || m_pendingRow >= m_rows.size())
        return false;
    return m_rows.at(m_pendingRow).modified;
}

// Starts at 1 because SerialID identifies the row and is not among the values written. The other
// columns all go along, changed or not. A new row leaves serialId unset.
std::optional<SubRecordRow> SubRecordModel::pendingWrite() const
{
    if (!hasPending())
        return std::nullopt;
    const Row &row = m_rows.at(m_pendingRow);
    SubRecordRow write;
    write.table = m_table;
    for (int i = 1; i < m_columns.size(); ++i) {
        write.columns.append(m_columns.at(i).name);
        write.values.append(row.edited.value(i));
    }
    if (!row.isNew())
        write.serialId = row.stored.value(0).toLongLong();
    return write;
}

// To be called once the write has succeeded, while the row is still pending.
void SubRecordModel::acceptWritten(qint64 serialId)
{
    if (!hasPending())
        return;
    Row &row = m_rows[m_pendingRow];
    row.edited[0] = QVariant(qlonglong(serialId));
    row.stored = row.edited;
    row.modified = false;
    const int at = m_pendingRow;
    m_pendingRow = -1;
    emit headerDataChanged(Qt::Vertical, at, at);
    emit dataChanged(index(at, 0), index(at, int(m_columns.size()) - 1));
}

// True means that nothing is left waiting, even if nothing was written. After a failure the row
// stays pending and modified, so a later call tries again.
bool SubRecordModel::postPending(QString *error)
{
    if (m_pendingRow < 0 || m_pendingRow >= m_rows.size())
        return true;
    if (!m_rows.at(m_pendingRow).modified) {
        // A row started and left without any entry is dropped, as nothing was typed into it.
        cancelPending();
        return true;
    }
    const std::optional<qint64> serialId = writeSubRecordRow(m_store, *pendingWrite(), &m_lastError);
    if (!serialId) {
        if (error)
            *error = m_lastError;
        return false;
    }
    acceptWritten(*serialId);
    return true;
}

void SubRecordModel::cancelPending()
{
    if (m_pendingRow < 0 || m_pendingRow >= m_rows.size()) {
        m_pendingRow = -1;
        return;
    }
    const int at = m_pendingRow;
    // Cleared before the removal, which can move the view's current row:
    // SubRecordGrid::currentRowChanged would otherwise try to post the vanishing row.
    m_pendingRow = -1;
    if (m_rows.at(at).isNew()) {
        beginRemoveRows({}, at, at);
        m_rows.removeAt(at);
        endRemoveRows();
        return;
    }
    Row &row = m_rows[at];
    row.edited = row.stored;
    row.modified = false;
    emit dataChanged(index(at, 0), index(at, int(m_columns.size()) - 1));
}

// The store comes first, so a failure leaves the row in the grid. A new row has no record yet and
// skips the statement.
bool SubRecordModel::deleteRow(int row, QString *error)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (!m_rows.at(row).isNew()) {
        if (!m_store.ExecSql(QStringLiteral("delete from %1 where SerialID = ?").arg(quotedIdentifier(m_table)),
                             {m_rows.at(row).stored.value(0)})) {
            m_lastError = m_store.lastError();
            if (error)
                *error = m_lastError;
            return false;
        }
    }
    // With row 5 pending, deleting row 2 moves the mark to 4, deleting row 5 clears it, and
    // deleting row 7 leaves it alone.
    if (m_pendingRow == row)
        m_pendingRow = -1;
    else if (m_pendingRow > row)
        --m_pendingRow;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}
