#pragma once

#include "receive/ReceivingTarget.h"

#include <QByteArray>
#include <QHash>

#include <memory>

struct pg_conn;

// A PostgreSQL server through libpq; bulk rows go through COPY FROM STDIN in binary format.
class PostgresTarget final : public ReceivingTarget {
public:
    // url is a libpq connection URL. The error names the cause in one line (server unreachable,
    // authentication failed, ...), never the password.
    static std::unique_ptr<ReceivingTarget> connect(const QString &url, QString *error);
    ~PostgresTarget() override;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool exec(const QString &sql, const QVariantList &params) override;
    std::optional<QString> scalar(const QString &sql, const QVariantList &params) override;
    bool eachRow(const QString &sql, const QVariantList &params, const RowSink &each) override;
    bool startRows(const QString &table, const QList<BulkColumn> &columns) override;
    bool row(const QList<CsvField> &fields) override;
    bool endRows() override;

private:
    explicit PostgresTarget(pg_conn *conn) : m_conn(conn) {}
    bool flush();
    QString connectionError() const;

    pg_conn *m_conn = nullptr;
    QHash<QByteArray, QByteArray> m_prepared; // statement text -> prepared statement name
    QByteArray m_copy;
    bool m_copying = false;
};
