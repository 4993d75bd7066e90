/*
 * Builds and runs the SQL that finds, saves and deletes one person of a category. The category
 * definition supplies the column and table lists, from which statements are assembled with quoted
 * identifiers and bound values. save does the most: in one transaction it writes the t_jbqk row,
 * then the sub-records, carries a changed number over, logs the action and marks the change.
 * Store, definition and session are held by reference and must outlive the object.
 */
#include "entry/PersonRecords.h"

#include "entry/CategoryCatalogue.h"
#include "shell/AppContext.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

QString storeFailure(const QString &reason)
{
    return u"本地数据库无法写入："_s + reason;
}

namespace {

// One mark per value to bind: 3 gives "?, ?, ?".
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(u"?"_s);
    return marks.join(QLatin1String(", "));
}

} // namespace

PersonRecords::PersonRecords(Store &store, const CategoryDef &def, const SessionInfo &session)
    : m_store(store)
    , m_def(def)
    , m_session(session)
{
}

std::optional<QVariantMap> PersonRecords::find(const QString &number)
{
    return findWhere(u"IDCARD = ?"_s, number);
}

std::optional<QVariantMap> PersonRecords::find(qint64 personId)
{
    return findWhere(u"RYID = ?"_s, personId);
}

// condition becomes part of the SQL text, so it must stay a fixed string as in the two find
// methods, while key is bound. A failed query and a missing row both give nothing; numberTaken is
// the one that keeps them apart.
std::optional<QVariantMap> PersonRecords::findWhere(const QString &condition, const QVariant &key)
{
    const auto rows = m_store.query(u"select * from t_jbqk where %1 and RCLX = ?"_s.arg(condition), {key, m_def.code});
    if (!rows || rows->rows.isEmpty())
        return std::nullopt;
    QVariantMap record;
    for (int i = 0; i < rows->columns.size(); ++i)
        record.insert(rows->columns.at(i), rows->rows.first().value(i));
    return record;
}

std::optional<bool> PersonRecords::numberTaken(const QString &number)
{
    const auto rows = m_store.query(u"select 1 from t_jbqk where IDCARD = ? and RCLX = ? limit 1"_s, {number, m_def.code});
    if (!rows)
        return std::nullopt;
    return !rows->rows.isEmpty();
}

// The four columns tested first are settled here, so an entry for RYID, IDCARD, RCLX or ZT in
// person.values has no effect.
QVariant PersonRecords::writeValue(const QString &column, const PersonSave &person, qint64 personId) const
{
    if (column == QLatin1String("RYID"))
        return personId;
    if (column == QLatin1String("IDCARD"))
        return person.number;
    if (column == QLatin1String("RCLX"))
        return m_def.code;
    if (column == QLatin1String("ZT"))
        return 0;
    const auto value = person.values.constFind(column);
    if (value != person.values.constEnd())
        return *value;
    // A column without a control: dates stay NULL, text is written empty.
    const TableDef *table = schemaTable(u"t_jbqk"_s);
    // A column the schema does not know is treated as text and gets the empty string.
    const ColumnDef *def = table ? table->column(column) : nullptr;
    if (def && (def->kind == ColumnKind::Date || def->kind == ColumnKind::DateTime))
        return QVariant();
    return QString();
}

bool PersonRecords::insertPerson(const PersonSave &person, qint64 personId)
{
    // Both lists grow in the same loop, so each mark meets the value of its own column.
    QStringList columns;
    QVariantList values;
    for (const QString &column : m_def.writeList) {
        columns.append(quotedIdentifier(column));
        values.append(writeValue(column, person, personId));
    }
    return m_store.ExecSql(
        u"insert into t_jbqk (%1) values (%2)"_s.arg(columns.join(QLatin1String(", ")), placeholders(columns.size())),
        values);
}

// Returns false for a failed statement, leaving *gone untouched, and for one that ran but changed
// no row. The caller must set the flag to false beforehand to tell the two apart.
bool PersonRecords::updatePerson(const PersonSave &person, bool *gone)
{
    QStringList sets;
    QVariantList values;
    for (const QString &column : m_def.updateList()) {
        sets.append(quotedIdentifier(column) + QLatin1String(" = ?"));
        values.append(writeValue(column, person, person.personId));
    }
    // The key is bound last because the where clause holds the statement's last mark.
    values.append(person.personId);
    if (!m_store.ExecSql(u"update t_jbqk set %1 where RYID = ?"_s.arg(sets.join(QLatin1String(", "))), values))
        return false;
    *gone = m_store.changes() == 0;
    return !*gone;
}

// Finds the rows by RYID, since they may still hold the old number. It stops at the first failure
// and leaves the undoing to the transaction in save.
bool PersonRecords::carryNumber(const QString &number, qint64 personId)
{
    for (const QString &table : m_def.idCardList) {
        if (!m_store.ExecSql(u"update %1 set IDCARD = ? where RYID = ?"_s.arg(quotedIdentifier(table)), {number, personId}))
            return false;
    }
    return true;
}

bool PersonRecords::logSave(const PersonSave &person, qint64 personId)
{
    const QString action = person.mode == PersonMode::New ? u"录入"_s : u"修改"_s;
    // DO is an SQL keyword, so the column name needs its quotes.
    return m_store.ExecSql(
        u"insert into t_logs (RYID, IDCARD, RCLX, LOGINNAME, UserName, PART, \"DO\") "
        "values (?, ?, ?, ?, ?, ?, ?)"_s,
        {personId, person.number, m_def.code, m_session.LoginCode, m_session.UserName, m_session.ClassType, action});
}

PersonSaveResult PersonRecords::save(const PersonSave &person)
{
    // An empty reason stands for the store's last error, so this has to be called before another
    // statement can replace that message.
    auto fail = [this](const QString &why) {
        return PersonSaveResult{false, 0, {}, why.isEmpty() ? storeFailure(m_store.lastError()) : why};
    };
    // A removed or replaced file would take this save with it when the connection closes.
    if (m_store.fileReplaced())
        return PersonSaveResult{false, 0, {}, storeFailure(u"数据库文件已被删除或替换"_s), true};
    // One save is one transaction: a failing statement leaves nothing of it behind.
    Transaction transaction(m_store);
    if (!transaction.isActive())
        return fail(QString());

    qint64 personId = person.personId;
    if (person.mode == PersonMode::New) {
        personId = m_store.NextPersonId();
        // 0 means that no number could be had, so it must not reach the insert.
        if (personId == 0)
            return fail(u"无法取得新的人员编号。"_s + m_store.lastError());
        if (!insertPerson(person, personId))
            return fail(QString());
    } else {
        bool gone = false;
        if (!updatePerson(person, &gone))
            return fail(gone ? u"该人员的基本情况已不在数据库中，请重新查找。"_s : QString());
    }

    QList<qint64> subRecordIds;
    for (const SubRecordRow &row : person.subRecords) {
        QString postError;
        const std::optional<qint64> serialId = writeSubRecordRow(m_store, row, &postError);
        if (!serialId)
            return fail(postError);
        subRecordIds.append(*serialId);
    }
    // A new person has no earlier rows to correct. Running after the sub-records lets the update
    // cover rows added by this save too.
    if (person.mode == PersonMode::Existing && person.number != person.loadedNumber &&
        !carryNumber(person.number, personId))
        return fail(QString());
    if (!logSave(person, personId))
        return fail(QString());
    // Without its change record the export would miss the person.
    if (!m_store.MarkChanged(u"RYXX"_s, personId))
        return fail(QString());
    if (!transaction.commit())
        return fail(QString());

    return PersonSaveResult{true, personId, subRecordIds, QString()};
}

bool PersonRecords::remove(const QString &number, qint64 personId)
{
    const QVariantList key = {number, m_def.code};
    bool allRan = true;
    // &= runs its right side even after a failure, where && would skip the remaining deletes.
    for (const QString &table : m_def.deleteList)
        allRan &= m_store.ExecSql(u"delete from %1 where IDCARD = ? and RCLX = ?"_s.arg(quotedIdentifier(table)), key);
    allRan &= m_store.ExecSql(u"delete from t_jbqk where IDCARD = ? and RCLX = ?"_s, key);
    allRan &= m_store.ExecSql(u"delete from t_logs where IDCARD = ? and RCLX = ?"_s, key);
    // chgrecord is matched by the person's id instead of number and category, so this delete needs
    // a known id.
    if (personId != 0)
        allRan &= m_store.ExecSql(u"delete from chgrecord where KeyV = ?"_s, {personId});
    return allRan;
}
