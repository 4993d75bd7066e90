#include "receive/ReceivingTarget.h"

#include "receive/CurrentSources.h"
#include "receive/PostgresTarget.h"
#include "receive/SqliteTarget.h"
#include "store/Schema.h"

#include <QCryptographicHash>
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
    if (!makeSchema()) {
        const QString error = m_error;
        rollback();
        return fail(error);
    }
    return commit();
}

bool ReceivingTarget::checkSchema()
{
    if (!begin())
        return false;
    const bool ok = refuseForeign();
    const QString error = m_error;
    rollback();
    return ok || fail(error);
}

std::optional<int> ReceivingTarget::tablesNamed(const QStringList &names)
{
    const bool lite = dialect() == SqlDialect::Sqlite;
    QString sql = lite
                      ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")
                      : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    if (!names.isEmpty()) {
        QStringList quoted;
        for (const QString &name : names)
            quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
        sql += (lite ? QStringLiteral(" AND name IN (") : QStringLiteral(" AND tablename IN (")) + quoted.join(u',') +
               QLatin1Char(')');
    }
    const std::optional<QString> count = scalar(sql);
    if (!count)
        return std::nullopt;
    return count->toInt();
}

bool ReceivingTarget::refuseForeign()
{
    // Another program's database is left as it is: one with tables but without those of a
    // receiving database is refused before anything is written.
    const std::optional<int> any = tablesNamed({});
    const std::optional<int> known = any ? tablesNamed({QStringLiteral("packages"), QStringLiteral("package_persons"),
                                                        QStringLiteral("package_files")})
                                         : std::nullopt;
    if (!known)
        return false;
    // An SQLite file of another program may be marked as such in its header even while it is
    // empty; one made here is marked as a receiving database.
    const std::optional<QString> application =
        dialect() == SqlDialect::Sqlite ? scalar(QStringLiteral("PRAGMA application_id")) : QString();
    if (!application)
        return false;
    const bool foreignMark = !application->isEmpty() && application->toLongLong() != 0 &&
                             application->toLongLong() != kReceivingApplicationId;
    if ((*any > 0 && *known < 3) || foreignMark)
        return fail(QStringLiteral("目标数据库中已有其他程序的表，不是接收数据库：未作任何改动"));
    return true;
}

bool ReceivingTarget::makeSchema()
{
    if (!refuseForeign())
        return false;
    // The statements' digest says whether the database was made by these very statements; a
    // database made by an earlier version (or a new one) gets them, and its current sources
    // are filled once from the rows it holds.
    const QStringList statements = receivingSchemaStatements(dialect());
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(statements.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
    const std::optional<int> versioned = tablesNamed({QStringLiteral("receiving_schema")});
    if (!versioned)
        return false;
    if (*versioned > 0) {
        const std::optional<QString> made = scalar(QStringLiteral("SELECT digest FROM receiving_schema"));
        if (!made)
            return false;
        if (*made == digest)
            return true;
    }
    if (dialect() == SqlDialect::Sqlite &&
        !exec(QStringLiteral("PRAGMA application_id = %1").arg(kReceivingApplicationId)))
        return false;
    for (const QString &statement : statements)
        if (!exec(statement))
            return false;
    return fillCurrentSources(*this) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS receiving_schema (digest TEXT NOT NULL)")) &&
           exec(QStringLiteral("DELETE FROM receiving_schema")) &&
           exec(QStringLiteral("INSERT INTO receiving_schema (digest) VALUES (?)"), {digest});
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
