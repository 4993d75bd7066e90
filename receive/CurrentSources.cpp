#include "receive/CurrentSources.h"

#include "receive/ReceivingTarget.h"

namespace {

// The persons whose sources are made anew: those the package carries, of its sender, or
// (package 0) everybody. Over the columns given; the statement's own values follow it.
struct Scope {
    qint64 packageId = 0;
    QString sender;

    QString over(const QString &idcard, const QString &betosys, const QString &senderColumn) const
    {
        if (packageId == 0)
            return QStringLiteral("1 = 1");
        return QStringLiteral("%3 = ? AND EXISTS (SELECT 1 FROM package_persons k WHERE k.package_id = ? AND "
                              "k.idcard = %1 AND k.betosys = %2)")
            .arg(idcard, betosys, senderColumn);
    }
    QVariantList params() const { return packageId == 0 ? QVariantList() : QVariantList{sender, packageId}; }
};

bool forget(ReceivingTarget &target, const QString &table, const Scope &scope)
{
    const QString column = table + QLatin1Char('.');
    return target.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                           scope.over(column + QStringLiteral("idcard"), column + QStringLiteral("betosys"),
                                      column + QStringLiteral("sender")),
                       scope.params());
}

// excluded is a package about to go (0 for none): no source is taken from it.
bool recomputePersons(ReceivingTarget &target, const Scope &scope, qint64 excluded)
{
    if (!forget(target, QStringLiteral("current_persons"), scope))
        return false;
    // The newest package of the sender carrying the person: a later stamp, among equal stamps
    // the later load.
    return target.exec(
        QStringLiteral("INSERT INTO current_persons (idcard, betosys, sender, package_id) SELECT q.idcard, "
                       "q.betosys, n.sender, q.package_id FROM package_persons q JOIN packages n ON n.id = "
                       "q.package_id WHERE ") +
            scope.over(QStringLiteral("q.idcard"), QStringLiteral("q.betosys"), QStringLiteral("n.sender")) +
            QStringLiteral(" AND n.id <> ? AND NOT EXISTS (SELECT 1 FROM package_persons q2 JOIN packages "
                           "n2 ON n2.id = q2.package_id WHERE q2.idcard = q.idcard AND q2.betosys = "
                           "q.betosys AND n2.sender = n.sender AND n2.id <> ? AND (n2.stamp > n.stamp OR "
                           "(n2.stamp = n.stamp AND n2.id > n.id)))"),
        scope.params() + QVariantList{excluded, excluded});
}

// A package just loaded becomes the current one of each person it carries unless the one
// there is newer (a package with an older stamp may come late): the cost is that of its own
// persons, however many packages carried them before.
bool takeNewer(ReceivingTarget &target, const Scope &scope)
{
    const std::optional<QString> stamp =
        target.scalar(QStringLiteral("SELECT stamp FROM packages WHERE id = ?"), {scope.packageId});
    if (!stamp)
        return false;
    return target.exec(QStringLiteral("UPDATE current_persons SET package_id = ? WHERE ") +
                           scope.over(QStringLiteral("current_persons.idcard"),
                                      QStringLiteral("current_persons.betosys"),
                                      QStringLiteral("current_persons.sender")) +
                           QStringLiteral(" AND package_id IN (SELECT id FROM packages WHERE sender = ? AND (stamp < ? "
                                          "OR (stamp = ? AND id < ?)))"),
                       QVariantList{scope.packageId} + scope.params() +
                           QVariantList{scope.sender, *stamp, *stamp, scope.packageId}) &&
           target.exec(QStringLiteral("INSERT INTO current_persons (idcard, betosys, sender, package_id) SELECT "
                                      "k.idcard, k.betosys, ?, k.package_id FROM package_persons k WHERE k.package_id "
                                      "= ? AND NOT EXISTS (SELECT 1 FROM current_persons c WHERE c.idcard = k.idcard "
                                      "AND c.betosys = k.betosys AND c.sender = ?)"),
                       {scope.sender, scope.packageId, scope.sender});
}

bool recomputeExceptions(ReceivingTarget &target, const Scope &scope, qint64 excluded)
{
    if (!forget(target, QStringLiteral("current_exceptions"), scope))
        return false;
    // Where that package's line of the person in a file could not be split, the file's rows
    // come from the newest package before it whose lines of the person in that file all split
    // (none, maybe), marked with the first such line.
    return target.exec(
        QStringLiteral("INSERT INTO current_exceptions (file_name, idcard, betosys, sender, package_id, "
                       "rejected_package_id, rejected_line_no) SELECT r.file_name, c.idcard, c.betosys, c.sender, "
                       "(SELECT q.package_id FROM package_persons q JOIN packages n ON n.id = q.package_id WHERE "
                       "q.idcard = c.idcard AND q.betosys = c.betosys AND n.sender = c.sender AND n.id <> ? AND NOT "
                       "EXISTS (SELECT 1 FROM rejected_persons o WHERE o.package_id = n.id AND o.file_name = "
                       "r.file_name AND o.idcard = c.idcard AND o.betosys = c.betosys) ORDER BY n.stamp DESC, n.id "
                       "DESC LIMIT 1), r.package_id, min(r.line_no) FROM rejected_persons r JOIN current_persons c ON "
                       "c.package_id = r.package_id AND c.idcard = r.idcard AND c.betosys = r.betosys WHERE ") +
            scope.over(QStringLiteral("c.idcard"), QStringLiteral("c.betosys"), QStringLiteral("c.sender")) +
            QStringLiteral(" GROUP BY r.file_name, c.idcard, c.betosys, c.sender, r.package_id"),
        QVariantList{excluded} + scope.params());
}

// A package that is not there carries nobody: nothing changes.
std::optional<Scope> personsOf(ReceivingTarget &target, qint64 packageId)
{
    const std::optional<QString> sender =
        target.scalar(QStringLiteral("SELECT sender FROM packages WHERE id = ?"), {packageId});
    if (!sender)
        return std::nullopt;
    return Scope{packageId, *sender};
}

} // namespace

bool refreshCurrentSources(ReceivingTarget &target, qint64 packageId)
{
    const std::optional<Scope> scope = personsOf(target, packageId);
    return scope && takeNewer(target, *scope) && recomputeExceptions(target, *scope, 0);
}

bool refreshCurrentSourcesWithout(ReceivingTarget &target, qint64 packageId)
{
    const std::optional<Scope> scope = personsOf(target, packageId);
    return scope && recomputePersons(target, *scope, packageId) && recomputeExceptions(target, *scope, packageId);
}

bool fillCurrentSources(ReceivingTarget &target)
{
    return recomputePersons(target, Scope{}, 0) && recomputeExceptions(target, Scope{}, 0);
}
