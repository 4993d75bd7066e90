#include "export/SelectedPersons.h"

#include "store/Store.h"

std::optional<QList<qint64>> candidatePersons(Store &store, const QString &candidateFilter,
                                              const QString &categoryScope)
{
    // The NOCASE term is what lets the engine take the list index (see the schema).
    Statement statement = store.prepare(QStringLiteral("select RYID from t_jbqk") + candidateFilter +
                                        QStringLiteral(" and RCLX COLLATE NOCASE in ") + categoryScope +
                                        QStringLiteral(" order by RYID"));
    if (!statement.isValid())
        return std::nullopt;
    QList<qint64> ryids;
    Statement::Step step;
    while ((step = statement.step()) == Statement::Step::Row)
        ryids.append(statement.integer(0));
    if (step == Statement::Step::Error)
        return std::nullopt;
    return ryids;
}

namespace {

bool storeList(Store &store, const QString &table, const QList<qint64> &ryids)
{
    store.ExecSql(QStringLiteral("drop table if exists temp.") + table);
    if (!store.ExecSql(QStringLiteral("create temp table %1 (RYID INTEGER PRIMARY KEY)").arg(table)))
        return false;
    if (ryids.isEmpty())
        return true;
    Transaction transaction(store);
    if (!transaction.isActive())
        return false;
    // One statement bound afresh for every person: parsing long lists of values took a second
    // for 100,000 persons on every connection. "or ignore": one person listed twice is one person.
    const QString sql = QStringLiteral("insert or ignore into temp.%1 (RYID) values (?)").arg(table);
    Statement insert = store.prepareUnbound(sql);
    if (!insert.isValid())
        return false;
    for (qint64 ryid : ryids) {
        if (!insert.bindInteger(0, ryid) || insert.step() != Statement::Step::Done) {
            // Once more the common way, so the store keeps the engine's message for the caller.
            insert.reset();
            store.ExecSql(sql, {ryid});
            return false;
        }
        insert.reset();
    }
    return transaction.commit();
}

} // namespace

bool storeSelectedPersons(Store &store, const QList<qint64> &ryids)
{
    return storeList(store, QStringLiteral("export_persons"), ryids);
}

void dropSelectedPersons(Store &store)
{
    store.ExecSql(QStringLiteral("drop table if exists temp.export_persons"));
}

bool storePartPersons(Store &store, const QList<qint64> &ryids)
{
    return storeList(store, QStringLiteral("export_part"), ryids);
}

QString selectedPersonFilter(const QString &candidateFilter)
{
    return candidateFilter + QStringLiteral(" and RYID in (select RYID from temp.export_persons)");
}

QString selectedPartFilter(const QString &candidateFilter)
{
    return candidateFilter + QStringLiteral(" and RYID in (select RYID from temp.export_part)");
}
