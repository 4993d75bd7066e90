#include "export/SelectedPersons.h"

#include "store/Store.h"

#include <QStringList>

namespace {

// Values per insert: well under the engine's limit of bound values per statement.
constexpr int kPerInsert = 500;

} // namespace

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
    for (qsizetype at = 0; at < ryids.size(); at += kPerInsert) {
        const qsizetype count = std::min<qsizetype>(kPerInsert, ryids.size() - at);
        QStringList marks(count, QStringLiteral("(?)"));
        QVariantList values;
        values.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            values.append(ryids.at(at + i));
        // "or ignore": one person listed twice is one person.
        if (!store.ExecSql(QStringLiteral("insert or ignore into temp.%1 (RYID) values ").arg(table) +
                               marks.join(QLatin1Char(',')),
                           values))
            return false;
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

QString SelectedPersonFilter(const QString &candidateFilter)
{
    return candidateFilter + QStringLiteral(" and RYID in (select RYID from temp.export_persons)");
}

QString SelectedPartFilter(const QString &candidateFilter)
{
    return candidateFilter + QStringLiteral(" and RYID in (select RYID from temp.export_part)");
}
