#pragma once

#include "receive/ReceivingTarget.h"

#include "store/Store.h"

#include <memory>

// A plain SQLite file (no key) through the program's own SQLCipher library: one SQLite copy
// per process, and the file opens in any SQLite shell.
class SqliteTarget final : public ReceivingTarget {
public:
    static std::unique_ptr<ReceivingTarget> open(const QString &path, QString *error);

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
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
    explicit SqliteTarget(std::unique_ptr<Store> store) : m_store(std::move(store)) {}

    std::unique_ptr<Store> m_store;
    std::optional<Statement> m_insert;
};
