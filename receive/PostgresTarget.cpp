#include "receive/PostgresTarget.h"

#include <QtEndian>

#include <libpq-fe.h>

#include <vector>

namespace {

constexpr qsizetype kCopyChunk = qsizetype(1) << 20;

// libpq's messages are several lines ("connection to server ... failed: FATAL: ..."); one
// line is what the operator reads. They never carry the password.
QString oneLine(const char *message)
{
    QString text = QString::fromUtf8(message).simplified();
    return text.isEmpty() ? QStringLiteral("未知错误") : text;
}

QString connectFailure(PGconn *conn)
{
    const QString detail = oneLine(PQerrorMessage(conn));
    if (detail.contains(QLatin1String("authentication failed")) || detail.contains(QLatin1String("no password")) ||
        detail.contains(QLatin1String("password authentication")))
        return QStringLiteral("PostgreSQL：身份验证失败（%1）").arg(detail);
    if (detail.contains(QLatin1String("Connection refused")) || detail.contains(QLatin1String("could not connect")) ||
        detail.contains(QLatin1String("No such file or directory")) ||
        detail.contains(QLatin1String("could not translate host name")) || detail.contains(QLatin1String("timeout")))
        return QStringLiteral("PostgreSQL：无法连接服务器（%1）").arg(detail);
    return QStringLiteral("PostgreSQL：连接失败（%1）").arg(detail);
}

// "?" placeholders become $1, $2, ... (the statements are the loader's own, without literals
// that hold a question mark).
QByteArray numbered(const QString &sql)
{
    QByteArray out;
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?'))
            out += '$' + QByteArray::number(++n);
        else
            out += QString(c).toUtf8();
    }
    return out;
}

// Binary format of COPY: the server takes each value as it is, with its length in front, so
// texts need no escaping and photo bytes no hex encoding, and it need not parse the lines.
template<typename T>
void appendBigEndian(QByteArray &out, T value)
{
    const T big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), sizeof big);
}

bool appendCopyField(QByteArray &out, const CsvField &field, BulkColumn::Form form)
{
    if (field.isNull) {
        appendBigEndian<qint32>(out, -1);
        return true;
    }
    bool ok = true;
    switch (form) {
    case BulkColumn::Form::Int32: {
        const int value = field.value.toInt(&ok);
        appendBigEndian<qint32>(out, 4);
        appendBigEndian<qint32>(out, value);
        break;
    }
    case BulkColumn::Form::Int64: {
        const qlonglong value = field.value.toLongLong(&ok);
        appendBigEndian<qint32>(out, 8);
        appendBigEndian<qint64>(out, value);
        break;
    }
    case BulkColumn::Form::Text:
    case BulkColumn::Form::Bytes:
        appendBigEndian<qint32>(out, qint32(field.value.size()));
        out.append(field.value.data(), field.value.size());
        break;
    }
    return ok;
}

} // namespace

std::unique_ptr<ReceivingTarget> PostgresTarget::connect(const QString &url, QString *error)
{
    PGconn *conn = PQconnectdb(url.toUtf8().constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        if (error)
            *error = conn ? connectFailure(conn) : QStringLiteral("PostgreSQL：内存不足");
        PQfinish(conn);
        return nullptr;
    }
    PQsetClientEncoding(conn, "UTF8");
    // "relation ... already exists" for every table of a database made before is no news.
    PQclear(PQexec(conn, "SET client_min_messages = warning"));
    return std::unique_ptr<ReceivingTarget>(new PostgresTarget(conn));
}

PostgresTarget::~PostgresTarget()
{
    PQfinish(m_conn);
}

QString PostgresTarget::connectionError() const
{
    if (PQstatus(m_conn) != CONNECTION_OK)
        return QStringLiteral("PostgreSQL：连接中断（%1）").arg(oneLine(PQerrorMessage(m_conn)));
    return QStringLiteral("PostgreSQL：%1").arg(oneLine(PQerrorMessage(m_conn)));
}

bool PostgresTarget::begin()
{
    // Loaders of one office queue here, so the check for a package already there holds.
    if (!exec(QStringLiteral("BEGIN"), {}))
        return false;
    const std::optional<QString> got = scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock(7346121)"), {});
    if (!got)
        return false;
    if (*got == QLatin1String("t"))
        return true;
    noteWaiting(QStringLiteral("另一个导入正在写入该数据库，等待其结束……"));
    return exec(QStringLiteral("SELECT pg_advisory_xact_lock(7346121)"), {});
}

bool PostgresTarget::commit()
{
    return exec(QStringLiteral("COMMIT"), {});
}

void PostgresTarget::rollback()
{
    if (m_copying) {
        PQputCopyEnd(m_conn, "abandoned");
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
        m_copying = false;
        m_copy.clear();
    }
    PGresult *result = PQexec(m_conn, "ROLLBACK");
    PQclear(result);
}

bool PostgresTarget::exec(const QString &sql, const QVariantList &params)
{
    return scalar(sql, params).has_value();
}

std::optional<QString> PostgresTarget::scalar(const QString &sql, const QVariantList &params)
{
    std::vector<QByteArray> values(size_t(params.size()));
    std::vector<const char *> pointers(size_t(params.size()), nullptr);
    std::vector<int> lengths(size_t(params.size()), 0);
    std::vector<int> formats(size_t(params.size()), 0);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::QByteArray) {
            values[size_t(i)] = value.toByteArray();
            formats[size_t(i)] = 1;
        } else {
            values[size_t(i)] = value.toString().toUtf8();
        }
        pointers[size_t(i)] = values[size_t(i)].constData();
        lengths[size_t(i)] = int(values[size_t(i)].size());
    }
    // Statements with values run once per row or photo: each is parsed and planned once.
    PGresult *result = nullptr;
    if (params.isEmpty()) {
        result = PQexec(m_conn, sql.toUtf8().constData());
    } else {
        const QByteArray text = numbered(sql);
        auto prepared = m_prepared.constFind(text);
        if (prepared == m_prepared.cend()) {
            const QByteArray name = "xxcj_" + QByteArray::number(m_prepared.size() + 1);
            PGresult *made = PQprepare(m_conn, name.constData(), text.constData(), int(params.size()), nullptr);
            const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
            if (!ok)
                fail(made ? QStringLiteral("PostgreSQL：%1").arg(oneLine(PQresultErrorMessage(made))) : connectionError());
            PQclear(made);
            if (!ok)
                return std::nullopt;
            prepared = m_prepared.insert(text, name);
        }
        result = PQexecPrepared(m_conn, prepared->constData(), int(params.size()), pointers.data(), lengths.data(),
                                formats.data(), 0);
    }
    const ExecStatusType status = PQresultStatus(result);
    std::optional<QString> value;
    if (status == PGRES_COMMAND_OK) {
        value = QString();
    } else if (status == PGRES_TUPLES_OK) {
        value = PQntuples(result) > 0 && PQnfields(result) > 0 && !PQgetisnull(result, 0, 0)
                    ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                    : QString();
    } else {
        fail(result ? QStringLiteral("PostgreSQL：%1").arg(oneLine(PQresultErrorMessage(result))) : connectionError());
    }
    PQclear(result);
    return value;
}

bool PostgresTarget::startRows(const QString &table, const QList<BulkColumn> &columns)
{
    const QStringList names = takeBulkColumns(columns);
    const QByteArray sql = (QStringLiteral("COPY ") + table + QStringLiteral(" (") + names.join(u',') +
                            QStringLiteral(") FROM STDIN (FORMAT binary)"))
                               .toUtf8();
    PGresult *result = PQexec(m_conn, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    if (!ok)
        fail(result ? QStringLiteral("PostgreSQL：%1").arg(oneLine(PQresultErrorMessage(result))) : connectionError());
    PQclear(result);
    m_copying = ok;
    m_copy.clear();
    m_copy.reserve(kCopyChunk + 64 * 1024);
    // The signature (its closing NUL included), no flags, no header extension.
    static const char signature[] = "PGCOPY\n\377\r\n";
    m_copy.append(signature, sizeof signature);
    appendBigEndian<qint32>(m_copy, 0);
    appendBigEndian<qint32>(m_copy, 0);
    return ok;
}

bool PostgresTarget::row(const QList<CsvField> &fields)
{
    appendBigEndian<qint16>(m_copy, qint16(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        if (!appendCopyField(m_copy, fields.at(i), m_forms.at(i)))
            return fail(QStringLiteral("PostgreSQL：%1 不是整数").arg(QString::fromUtf8(fields.at(i).value)));
    }
    return m_copy.size() < kCopyChunk || flush();
}

bool PostgresTarget::flush()
{
    if (!m_copy.isEmpty() && PQputCopyData(m_conn, m_copy.constData(), int(m_copy.size())) != 1)
        return fail(connectionError());
    m_copy.resize(0); // keeps the buffer for the next chunk
    return true;
}

bool PostgresTarget::endRows()
{
    appendBigEndian<qint16>(m_copy, -1);
    bool ok = flush();
    if (PQputCopyEnd(m_conn, ok ? nullptr : "abandoned") != 1)
        ok = fail(connectionError());
    m_copying = false;
    while (PGresult *result = PQgetResult(m_conn)) {
        if (ok && PQresultStatus(result) != PGRES_COMMAND_OK)
            ok = fail(QStringLiteral("PostgreSQL：%1").arg(oneLine(PQresultErrorMessage(result))));
        PQclear(result);
    }
    return ok;
}
