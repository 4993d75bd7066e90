/*
 * Tells, for a package already written in the open transaction, how many persons of each category
 * it would add, replace or leave alone. One query lists the package's persons together with the
 * package that held each of them before. The rows of both sides are then read table by table and
 * folded into two sums per person, and comparing the sums decides the count, so no row has to be
 * kept in memory.
 */
#include "receive/LoadPreview.h"

#include "receive/ReceivingSchema.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "store/Schema.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

// Both sums start at 0 and wrap modulo 2^64. The order in which the database returns rows
// therefore does not matter, while a row held twice still counts twice.
struct Person {
    QString category;
    qint64 previous = 0; // the package that holds the person's current rows before this one; 0 for none
    bool staysNewer = false;
    quint64 rows = 0;   // order-free sum of the row digests of this package
    quint64 before = 0; // the same over the previous package's rows
};

// The separator keeps the pair unambiguous: without it "12" with "3" and "1" with "23" would share
// the key "123".
QString personKey(const QString &idcard, const QString &category)
{
    return idcard + QChar(0x1f) + category;
}

// One row's digest, its table and every value (a null told from an empty text) included.
quint64 rowDigest(const QString &table, const QStringList &values)
{
    // Each value is framed by a mark in front and 0x1f behind, so that the rows "ab", "c" and "a",
    // "bc" hash differently. The first 8 of SHA-1's 20 bytes are kept; the number is compared only
    // within this process, so its byte order does not matter.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(table.toUtf8());
    for (const QString &value : values) {
        hash.addData(value.isNull() ? QByteArrayView("\x01", 1) : QByteArrayView("\x02", 1));
        hash.addData(value.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    quint64 digest = 0;
    memcpy(&digest, hash.result().constData(), sizeof digest);
    return digest;
}

} // namespace

std::optional<QMap<QString, CategoryPreview>> previewLoad(ReceivingTarget &target, qint64 packageId)
{
    QHash<QString, Person> persons;
    const QVariantList id{packageId};
    // The previous holder is the newest other package of the same sender that carries the
    // person; a package of that sender with a later stamp keeps its rows current.
    const bool ok = target.eachRow(
        QStringLiteral(
            "SELECT q.idcard, q.betosys, (SELECT o.package_id FROM package_persons o JOIN packages n ON n.id = "
            "o.package_id WHERE o.idcard = q.idcard AND o.betosys = q.betosys AND n.sender = p.sender AND n.id <> "
            "p.id ORDER BY n.stamp DESC, n.id DESC LIMIT 1), (SELECT count(*) FROM package_persons o JOIN packages n "
            "ON n.id = o.package_id WHERE o.idcard = q.idcard AND o.betosys = q.betosys AND n.sender = p.sender AND "
            "n.stamp > p.stamp) FROM package_persons q JOIN packages p ON p.id = q.package_id WHERE q.package_id = ?"),
        id, [&](const QStringList &values) {
            Person person;
            person.category = values.at(1);
            person.previous = values.at(2).toLongLong();
            person.staysNewer = values.at(3).toLongLong() > 0;
            persons.insert(personKey(values.at(0), values.at(1)), person);
            return true;
        });
    if (!ok)
        return std::nullopt;

    QList<qint64> previousIds;
    for (const Person &person : std::as_const(persons))
        if (person.previous != 0 && !previousIds.contains(person.previous))
            previousIds.append(person.previous);
    for (const ReceivingTable &table : receivingTables()) {
        QStringList columns;
        for (const QString &column : table.columns)
            columns << QStringLiteral("t.") + quotedIdentifier(column);
        const QString select = QStringLiteral("SELECT t.package_id, ") + columns.join(u',') + QStringLiteral(" FROM ") +
                               table.name + QStringLiteral(" t WHERE t.package_id = ?");
        auto add = [&](const QStringList &values) {
            // package_id is cut off the front so that idcardColumn and categoryColumn index the
            // table's own columns. Previous packages are read whole, hence the check of from: a
            // row of package 4 is ignored for a person whose previous package is 6.
            const qint64 from = values.first().toLongLong();
            const QStringList row = values.mid(1);
            const auto person = persons.find(personKey(row.at(table.idcardColumn), row.at(table.categoryColumn)));
            if (person == persons.end())
                return true;
            if (from == packageId)
                person->rows += rowDigest(table.name, row);
            else if (from == person->previous)
                person->before += rowDigest(table.name, row);
            return true;
        };
        if (!target.eachRow(select, id, add))
            return std::nullopt;
        for (const qint64 previous : std::as_const(previousIds))
            if (!target.eachRow(select, {previous}, add))
                return std::nullopt;
    }

    QMap<QString, CategoryPreview> preview;
    for (const Person &person : std::as_const(persons)) {
        CategoryPreview &counts = preview[person.category];
        // This test comes first because previous may then name the later-stamped package itself;
        // comparing the sums would count a replacement although the current rows stay.
        if (person.staysNewer)
            ++counts.unchanged;
        else if (person.previous == 0)
            ++counts.added;
        else if (person.rows != person.before)
            ++counts.replaced;
        else
            ++counts.unchanged;
    }
    return preview;
}
