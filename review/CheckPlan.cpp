#include "review/CheckPlan.h"

#include "review/CheckRules.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QStringList>

#include <algorithm>

namespace {

// Rows of one read when whole tables are read: enough reads for the threads to share even the
// one wide table evenly; and however far apart a table's rowids lie (SerialIDs carried over
// from old data), no more reads of it than MostReads.
constexpr quint64 ScanRows = 10000;
constexpr quint64 MostReads = 64;

QString failureOf(Store &store, const Statement &statement)
{
    return statement.isValid() ? statement.errorMessage() : store.lastError();
}

// Collects the rows "RYID, RCLX, IDCARD, XM, CSRQ, changed" of a statement.
bool appendPersons(Store &store, Statement &rows, QList<ScopePerson> *out, QString *error)
{
    Statement::Step step;
    while ((step = rows.step()) == Statement::Step::Row) {
        out->append({rows.integer(0), int(rows.integer(1)), rows.text(2).trimmed(), rows.text(3).trimmed(),
                     storedDate(rows.utf8(4)), rows.integer(5) != 0});
    }
    if (step == Statement::Step::Error) {
        *error = failureOf(store, rows);
        return false;
    }
    return true;
}

} // namespace

QString scopePersonsSql(bool askChanged)
{
    const QString changed = askChanged ? QStringLiteral("RYID in (select KeyV from chgrecord)") : QStringLiteral("0");
    return QStringLiteral("select RYID, RCLX, IDCARD, XM, CSRQ, %1 from t_jbqk where ").arg(changed) +
           categoryListCondition();
}

std::optional<QList<ScopePerson>> readScopePersons(Store &store, const QString &categoryScope, bool askChanged,
                                                   QString *error)
{
    QList<ScopePerson> persons;
    for (const QString &code : categoryScope.mid(1, categoryScope.size() - 2).split(QLatin1Char(','))) {
        Statement rows = store.prepare(scopePersonsSql(askChanged), {code.trimmed().toInt()});
        if (!appendPersons(store, rows, &persons, error))
            return std::nullopt;
    }
    return persons;
}

std::optional<QList<ScopePerson>> readPersonsByRyid(Store &store, const QList<qint64> &ryids, QString *error)
{
    QList<ScopePerson> persons;
    if (ryids.isEmpty())
        return persons;
    Statement rows =
        store.prepareUnbound(QStringLiteral("select RYID, RCLX, IDCARD, XM, CSRQ, 0 from t_jbqk where RYID = ?"));
    for (qint64 ryid : ryids) {
        if (!rows.bindInteger(0, ryid)) {
            *error = failureOf(store, rows);
            return std::nullopt;
        }
        if (!appendPersons(store, rows, &persons, error))
            return std::nullopt;
        rows.reset();
    }
    return persons;
}

QString CheckRead::sql() const
{
    // Rows in rowid order come page after page; the persons' rows by their index are pages read
    // at random, each decrypted again once the page cache has let it go.
    if (scan)
        return QStringLiteral("select * from %1 where rowid between ? and ?").arg(quotedIdentifier(table));
    return QStringLiteral("select * from %1 where RYID in (select RYID from temp.export_persons)")
        .arg(quotedIdentifier(table));
}

QVariantList CheckRead::values() const
{
    return scan ? QVariantList{firstRowid, lastRowid} : QVariantList();
}

bool readsWholeTables(Store &store, qsizetype persons)
{
    // Found through the index, the rows of half of all persons cost about what whole tables read
    // in order cost (at 100,000 persons 1.6 s against 1.8 s; for all of them 3.6 s against 2.2 s).
    const qint64 all = store.SqlScalar(QStringLiteral("select max(rowid) from t_jbqk")).toLongLong();
    return qint64(persons) * 2 >= all;
}

std::vector<std::pair<qint64, qint64>> rowidStretches(qint64 first, qint64 last, quint64 span)
{
    // A span of the whole 64 bits has wrapped to 0: one stretch holds it all.
    if (span == 0)
        return {{first, last}};
    std::vector<std::pair<qint64, qint64>> stretches;
    // Unsigned, so that no step overflows.
    const quint64 width = quint64(last) - quint64(first);
    for (quint64 offset = 0;; offset += span) {
        const qint64 from = qint64(quint64(first) + offset);
        const bool final = width - offset < span;
        stretches.push_back({from, final ? last : qint64(quint64(from) + span - 1)});
        if (final)
            return stretches;
    }
}

std::optional<std::vector<CheckRead>> plannedReads(Store &store, qsizetype checked, QString *error)
{
    QStringList tables{QStringLiteral("t_jbqk")};
    tables += subRecordTableNames();
    const bool scan = readsWholeTables(store, checked);
    std::vector<CheckRead> reads;
    for (const QString &table : std::as_const(tables)) {
        if (!scan) {
            reads.push_back({table});
            continue;
        }
        // Each bound in a query of its own: the engine finds a lone min() or max() at an end of
        // the table, but reads the whole table for both together.
        Statement range =
            store.prepare(QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)")
                              .arg(quotedIdentifier(table)));
        if (range.step() != Statement::Step::Row) {
            *error = failureOf(store, range);
            return std::nullopt;
        }
        if (range.isNull(0))
            continue;
        const qint64 first = range.integer(0);
        const qint64 last = range.integer(1);
        const quint64 span = std::max(ScanRows, (quint64(last) - quint64(first)) / MostReads + 1);
        for (const auto &[from, to] : rowidStretches(first, last, span))
            reads.push_back({table, true, from, to});
    }
    return reads;
}
