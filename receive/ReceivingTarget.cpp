/*
 * Decides from the target string whether packages go to a PostgreSQL server or an SQLite file, and
 * holds the steps both share. After open() has picked the implementation, prepareSchema() checks
 * and completes the database in one transaction, using the virtual calls alone, so that one
 * sequence serves both dialects. The remaining helpers gather query rows and keep the column forms
 * of a bulk insert.
 */
#include "receive/ReceivingTarget.h"

#include "receive/PostgresTarget.h"
#include "receive/SqliteTarget.h"
#include "store/Schema.h"

#include <QRegularExpression>

namespace {

// The SQLite header's application id of a receiving database: "XXCJ".
constexpr qint64 kReceivingApplicationId = 0x5858434A;

} // namespace

bool ReceivingTarget::isServer(const QString &target)
{
    // Only the start of the string is tested, and letter case counts: "dbname = x" is a server,
    // while "./host=1.db" is a file path.
    static const QRegularExpression conninfo(QStringLiteral("^\\s*(service|host|hostaddr|dbname|port|user)\\s*="));
    return target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://")) ||
           conninfo.match(target).hasMatch();
}

bool ReceivingTarget::showsPassword(const QString &target)
{
    static const QRegularExpression inUrl(QStringLiteral("^postgres(ql)?://[^/@]*:[^/@]*@"));
    static const QRegularExpression inParameter(QStringLiteral("(^|[\\s?&])password\\s*="));
    return isServer(target) && (inUrl.match(target).hasMatch() || inParameter.match(target).hasMatch());
}

std::unique_ptr<ReceivingTarget> ReceivingTarget::open(const QString &target, QString *error)
{
    if (isServer(target))
        return PostgresTarget::connect(target, error);
    return SqliteTarget::open(target, error);
}

bool ReceivingTarget::prepareSchema()
{
    if (!begin())
        return false;
    // Two loaders starting at once on a new server must not both create the tables.
    if (dialect() == SqlDialect::Postgres && !exec(QStringLiteral("SELECT pg_advisory_xact_lock(7346120)"))) {
        rollback();
        return false;
    }
    // Another program's database is left as it is: one with tables but without those of a
    // receiving database is refused before anything is written.
    const QString tables = dialect() == SqlDialect::Sqlite
                               ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")
                               : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                                                "current_schema()");
    const QString ours = dialect() == SqlDialect::Sqlite
                             ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                              "('packages', 'package_persons', 'package_files')")
                             : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = "
                                              "current_schema() AND tablename IN ('packages', 'package_persons', "
                                              "'package_files')");
    const std::optional<QString> any = scalar(tables);
    // known stays empty when either query fails, so the one test below covers both, and any can be
    // read after it.
    const std::optional<QString> known = any ? scalar(ours) : std::nullopt;
    if (!known) {
        const QString error = m_error;
        rollback();
        return fail(error);
    }
    // An SQLite file of another program may be marked as such in its header even while it is
    // empty; one made here is marked as a receiving database.
    const std::optional<QString> application =
        dialect() == SqlDialect::Sqlite ? scalar(QStringLiteral("PRAGMA application_id")) : QString();
    if (!application) {
        const QString error = m_error;
        rollback();
        return fail(error);
    }
    // SQLite's default mark is 0, and a server gives a null string here: neither counts as
    // foreign.
    const bool foreignMark = !application->isEmpty() && application->toLongLong() != 0 &&
                             application->toLongLong() != kReceivingApplicationId;
    // A new database has 0 tables and passes. With 5 tables of which 2 are known, 5 > 0 and 2 < 3,
    // so it is refused.
    if ((any->toInt() > 0 && known->toInt() < 3) || foreignMark) {
        rollback();
        return fail(QStringLiteral("目标数据库中已有其他程序的表，不是接收数据库：未作任何改动"));
    }
    if (dialect() == SqlDialect::Sqlite &&
        !exec(QStringLiteral("PRAGMA application_id = %1").arg(kReceivingApplicationId))) {
        const QString error = m_error;
        rollback();
        return fail(error);
    }
    // These run even where the schema is complete, so each statement has to accept what already
    // exists.
    for (const QString &statement : receivingSchemaStatements(dialect())) {
        if (!exec(statement)) {
            const QString error = m_error;
            rollback();
            return fail(error);
        }
    }
    return commit();
}

std::optional<QList<QStringList>> ReceivingTarget::rows(const QString &sql, const QVariantList &params)
{
    QList<QStringList> all;
    // Rows gathered before a failure are dropped: an empty list means no rows, std::nullopt an
    // error.
    if (!eachRow(sql, params, [&all](const QStringList &values) {
            all.append(values);
            return true;
        }))
        return std::nullopt;
    return all;
}

QStringList ReceivingTarget::takeBulkColumns(const QList<BulkColumn> &columns)
{
    QStringList names;
    // Forms of an earlier table must not remain: row() looks them up by field position.
    m_forms.clear();
    for (const BulkColumn &column : columns) {
        names << quotedIdentifier(column.name);
        m_forms << column.form;
    }
    return names;
}
