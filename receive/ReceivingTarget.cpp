#include "receive/ReceivingTarget.h"

#include "receive/PostgresTarget.h"
#include "receive/SqliteTarget.h"

bool ReceivingTarget::isServer(const QString &target)
{
    return target.startsWith(QLatin1String("postgresql://")) || target.startsWith(QLatin1String("postgres://"));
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
    m_forms.clear();
    for (const BulkColumn &column : columns) {
        names << quotedName(column.name);
        m_forms << column.form;
    }
    return names;
}
