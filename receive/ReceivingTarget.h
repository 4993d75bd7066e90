#pragma once

#include "receive/CsvLineSplitter.h"
#include "receive/ReceivingSchema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

// A column of bulk rows and the form its values come in: text as UTF-8, integers as decimal
// digits (Int32 for an INTEGER column, Int64 for a BIGINT one), bytes as they are.
struct BulkColumn {
    enum class Form { Text, Int32, Int64, Bytes };
    QString name;
    Form form = Form::Text;
};

// The database a receiving office loads packages into. Every call runs on one connection;
// failures are results, with the reason in lastError() (never a password).
class ReceivingTarget {
public:
    // A "postgresql://" or "postgres://" URL or a libpq connection string ("service=office",
    // "host=db dbname=receiving") is a server; anything else a file path (an SQLite database,
    // made when missing). nullptr with *error set when it cannot be opened.
    static std::unique_ptr<ReceivingTarget> open(const QString &target, QString *error);
    static bool isServer(const QString &target);
    // Whether target spells out a password, which other users of the computer can then read
    // in the process list for as long as the load runs.
    static bool showsPassword(const QString &target);
    virtual ~ReceivingTarget() = default;

    virtual SqlDialect dialect() const = 0;
    // In the caller's transaction: refuses a database that holds tables of another program,
    // writing nothing, then creates what is missing of the receiving schema and brings one
    // made by an earlier version up to date. Quick when the schema is current.
    bool makeSchema();
    // makeSchema() in a transaction of its own.
    bool prepareSchema();
    // Only the refusal of makeSchema(), in a transaction rolled back: nothing is made.
    bool checkSchema();
    // Told once when a begin() has to wait for another loader of the same database.
    void setWaitNotice(std::function<void(const QString &)> notice) { m_waitNotice = std::move(notice); }

    // One transaction per package; a second loader on the same database waits for the first.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // A statement with "?" placeholders; values are QString, integers, QByteArray (bytes) or null.
    virtual bool exec(const QString &sql, const QVariantList &params = {}) = 0;
    // The first column of the first row as text; std::nullopt on failure, a null QString for no row.
    virtual std::optional<QString> scalar(const QString &sql, const QVariantList &params = {}) = 0;
    // Each row of a query in turn, every value as text (a null QString for NULL), without
    // holding the result whole; each returns false to stop. false on failure.
    using RowSink = std::function<bool(const QStringList &values)>;
    virtual bool eachRow(const QString &sql, const QVariantList &params, const RowSink &each) = 0;
    // How many of the named tables the database has (all its tables with no names).
    std::optional<int> tablesNamed(const QStringList &names);
    // Every row of a small result; std::nullopt on failure.
    std::optional<QList<QStringList>> rows(const QString &sql, const QVariantList &params = {});

    // Bulk rows into table: startRows, then row() per row with one field per column, endRows.
    // No other call may come between startRows and endRows.
    virtual bool startRows(const QString &table, const QList<BulkColumn> &columns) = 0;
    virtual bool row(const QList<CsvField> &fields) = 0;
    virtual bool endRows() = 0;

    QString lastError() const { return m_error; }

protected:
    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }
    // For startRows: keeps the columns' forms for row() and gives their quoted names.
    QStringList takeBulkColumns(const QList<BulkColumn> &columns);

    void noteWaiting(const QString &text)
    {
        if (m_waitNotice && !m_waited)
            m_waitNotice(text);
        m_waited = true;
    }

    QString m_error;
    QList<BulkColumn::Form> m_forms; // of the bulk rows being written
    std::function<void(const QString &)> m_waitNotice;
    bool m_waited = false;

private:
    bool refuseForeign();
};
