#include "receive/LoadedPackages.h"

#include "receive/CurrentSources.h"
#include "receive/ReceivingSchema.h"
#include "receive/ReceivingTarget.h"

#include <QFileInfo>

namespace {

// packageOf reads these columns by position, from p.id at 0 to p.loaded_at at 8, so a change of
// order here needs the same change there. The persons are counted from package_persons, the other
// counts are those stored with the package.
const QString kPackageColumns = QStringLiteral(
    "p.id, p.file_name, p.sender, p.stamp, (SELECT count(*) FROM package_persons q WHERE q.package_id = p.id), "
    "p.row_count, p.photo_count, p.rejected_count, p.loaded_at FROM packages p");

LoadedPackage packageOf(const QStringList &values)
{
    LoadedPackage package;
    package.id = values.at(0).toLongLong();
    package.fileName = values.at(1);
    package.sender = values.at(2);
    package.stamp = values.at(3);
    package.persons = values.at(4).toLongLong();
    package.rows = values.at(5).toLongLong();
    package.photos = values.at(6).toLongLong();
    package.rejected = values.at(7).toLongLong();
    package.loadedAt = values.at(8);
    return package;
}

// The condition becomes part of the SQL text and has to bring its own leading space and WHERE; an
// empty one selects every package. Values belong in params, which fill the question marks.
std::optional<QList<LoadedPackage>> packagesWhere(ReceivingTarget &target, const QString &condition,
                                                  const QVariantList &params)
{
    const std::optional<QList<QStringList>> rows =
        target.rows(QStringLiteral("SELECT ") + kPackageColumns + condition + QStringLiteral(" ORDER BY p.id"), params);
    if (!rows)
        return std::nullopt;
    QList<LoadedPackage> packages;
    for (const QStringList &values : *rows)
        packages.append(packageOf(values));
    return packages;
}

} // namespace

std::optional<QList<LoadedPackage>> loadedPackages(ReceivingTarget &target)
{
    return packagesWhere(target, QString(), {});
}

std::optional<QList<SenderSummary>> senderSummaries(ReceivingTarget &target)
{
    // A sender's newest package is the one no other of that sender is newer than, as in the
    // latest_ views: a later stamp, or the same stamp loaded later.
    const std::optional<QList<QStringList>> newest = target.rows(QStringLiteral(
        "SELECT p.sender, p.id, p.file_name, p.stamp, (SELECT count(*) FROM packages c WHERE c.sender = p.sender) "
        "FROM packages p WHERE NOT EXISTS (SELECT 1 FROM packages n WHERE n.sender = p.sender AND "
        "(n.stamp > p.stamp OR (n.stamp = p.stamp AND n.id > p.id))) ORDER BY p.sender"));
    if (!newest)
        return std::nullopt;
    // Every person a sender's packages carry is in the current data once, with the rows of the
    // newest package that carries them. A database no load has brought up to date yet has
    // their packages only.
    const std::optional<int> current = target.tablesNamed({QStringLiteral("current_persons")});
    if (!current)
        return std::nullopt;
    const std::optional<QList<QStringList>> persons = target.rows(
        *current > 0 ? QStringLiteral("SELECT sender, betosys, count(*) FROM current_persons GROUP BY sender, betosys")
                     : QStringLiteral("SELECT s.sender, s.betosys, count(*) FROM (SELECT DISTINCT p.sender, q.idcard, "
                                      "q.betosys FROM package_persons q JOIN packages p ON p.id = q.package_id) s "
                                      "GROUP BY s.sender, s.betosys"));
    if (!persons)
        return std::nullopt;
    QList<SenderSummary> senders;
    for (const QStringList &values : *newest) {
        SenderSummary sender;
        sender.sender = values.at(0);
        sender.newestId = values.at(1).toLongLong();
        sender.newestFile = values.at(2);
        sender.newestStamp = values.at(3);
        sender.packages = values.at(4).toLongLong();
        for (const QStringList &count : *persons)
            if (count.at(0) == sender.sender)
                sender.personsPerCategory.insert(count.at(1).toInt(), count.at(2).toLongLong());
        senders.append(sender);
    }
    return senders;
}

RemoveOutcome removePackage(ReceivingTarget &target, const QString &which)
{
    RemoveOutcome outcome;
    auto failed = [&] {
        outcome.status = RemoveOutcome::Status::Failed;
        outcome.error = target.lastError();
        target.rollback();
        return outcome;
    };
    if (!target.begin() || !target.makeSchema())
        return failed();
    bool isId = false;
    const qlonglong id = which.toLongLong(&isId);
    const std::optional<QList<LoadedPackage>> found =
        isId ? packagesWhere(target, QStringLiteral(" WHERE p.id = ?"), {id})
             : packagesWhere(target, QStringLiteral(" WHERE p.file_name = ?"), {QFileInfo(which).fileName()});
    if (!found)
        return failed();
    if (found->size() != 1) {
        target.rollback();
        outcome.status = found->isEmpty() ? RemoveOutcome::Status::NotFound : RemoveOutcome::Status::Ambiguous;
        for (const LoadedPackage &package : *found)
            outcome.candidates.append(package.id);
        return outcome;
    }
    outcome.package = found->first();
    if (!refreshCurrentSourcesWithout(target, outcome.package.id))
        return failed();
    const QVariantList packageId{outcome.package.id};
    for (const QString &table : packageRowTables())
        if (!target.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE package_id = ?"), packageId))
            return failed();
    if (!target.exec(QStringLiteral("DELETE FROM packages WHERE id = ?"), packageId) || !target.commit())
        return failed();
    outcome.status = RemoveOutcome::Status::Removed;
    return outcome;
}
