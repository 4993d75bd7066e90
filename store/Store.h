#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// Kind of a column as its declared type tells it (TEXT, INTEGER, BOOLEAN, DATE, DATETIME, MEMO...).
enum class ColumnKind { Text, Integer, Boolean, Date, DateTime, Real, Blob, Unknown };
ColumnKind columnKindFromDeclType(const QString &declType);

// A whole result set in memory, for small look-ups and the editable grids.
struct RowSet {
    QStringList columns;              // column names as the statement gives them
    QList<ColumnKind> kinds;          // per column, from the declared type (Unknown for expressions)
    QList<QVariantList> rows;         // values: QString, qlonglong, double, QByteArray or null QVariant
    int indexOf(const QString &column) const; // -1 when missing; ignores letter case
};

// One prepared statement that lives for one use. Values are bound in order:
// QString -> text, integral and bool -> integer (bool as 0/1), QDate -> "yyyy-MM-dd",
// QDateTime -> "yyyy-MM-dd HH:mm:ss", QByteArray -> blob, null/invalid QVariant -> NULL.
class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    bool isValid() const { return m_stmt != nullptr; }
    Step step();

    int columnCount() const;
    QString columnName(int i) const;
    ColumnKind columnKind(int i) const;
    bool isNull(int i) const;
    QVariant value(int i) const;
    QString text(int i) const;
    // The raw UTF-8 bytes of a text value; valid until the next step(). Fast path for the export.
    QByteArrayView utf8(int i) const;
    qint64 integer(int i) const;

    // Bulk binding for loaders, i from 0. The bytes are not copied: they must stay valid until
    // the next step(). false when the value cannot be bound.
    bool bindText(int i, QByteArrayView utf8);
    bool bindBlob(int i, QByteArrayView bytes);
    bool bindInteger(int i, qint64 value);
    bool bindNull(int i);
    // Ready to step again with the values bound next.
    void reset();
    // The engine's message for the last failed step, prepare or bind on this connection.
    QString errorMessage() const;

private:
    friend class Store;
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    sqlite3_stmt *m_stmt = nullptr;
};

// The layer over one SQLCipher connection. Helpers never throw and never show a message:
// a database error turns into the neutral result each helper documents.
// Every call runs exactly one statement: a second statement in the text, or a number of values
// that differs from the number of "?" placeholders, is refused as an error.
class Store {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens an existing keyed database. Never creates a file. Checks that the library
    // really is SQLCipher and that the key opens the file. nullptr on any failure.
    static std::unique_ptr<Store> open(const QString &path, const QString &key,
                                       Mode mode = Mode::ReadWrite, QString *error = nullptr);
    // Creates a new, empty keyed database; refuses when the file exists. For the builder and tests.
    static std::unique_ptr<Store> create(const QString &path, const QString &key,
                                         QString *error = nullptr);
    // Opens a database without a key, creating it owner-only when missing: a plain SQLite file
    // that any SQLite shell opens. For the receiving office's database, never for LocalRes.dll.
    // nullptr when the file is no plain database or cannot be written.
    static std::unique_ptr<Store> openPlain(const QString &path, QString *error = nullptr);
    ~Store();

    // true when the statement ran; false on any error, nothing else changes.
    bool ExecSql(const QString &sql, const QVariantList &params = {});
    // true when the query yields a row, and also when it cannot run.
    bool SqlExists(const QString &sql, const QVariantList &params = {});
    // First column of the first row as text; empty when none, null, or on failure.
    QString SqlScalar(const QString &sql, const QVariantList &params = {});
    // Next person number from the config counter 人员编号; 0 on failure (also when the counter
    // is negative or would leave the 32-bit range). The read and the update run in one
    // transaction of their own unless the caller has one open.
    qint64 NextPersonId();
    // At most one chgrecord row per (table name, key). true when the row is there afterwards,
    // false when the check or the insert failed.
    bool MarkChanged(const QString &tableName, qint64 key);

    // Whole result set; std::nullopt when the query cannot run.
    std::optional<RowSet> query(const QString &sql, const QVariantList &params = {});
    // A prepared and bound statement for streaming; invalid when preparing or binding failed.
    Statement prepare(const QString &sql, const QVariantList &params = {});
    // A prepared statement for bulk loading: its values are bound with Statement's bind calls.
    Statement prepareUnbound(const QString &sql);

    // One transaction on this connection. Nested begin() calls are refused (return false).
    // A writer begins IMMEDIATE, so it waits for another writer instead of failing halfway.
    // A failed commit rolls back, so no transaction is ever left open behind it.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const;

    // true when the engine opened the file read-only (file or folder not writable, or Mode::ReadOnly).
    bool isReadOnly() const;

    // true when the path no longer names the file this connection opened: removed, or replaced
    // by another file. The connection goes on reading and writing the file it opened, which
    // vanishes when it closes.
    bool fileReplaced() const;
    // Writes what this connection sees into target, a new file keyed with key (the engine's
    // online backup from the open connection, so it works also when the file is gone).
    bool copyOpenDatabaseTo(const QString &target, const QString &key, QString *error);

    qint64 lastInsertRowId() const;
    int changes() const;
    // The message of the last failed call, for the windows that show the operator the store's error.
    QString lastError() const { return m_lastError; }
    QString path() const { return m_path; }
    Mode mode() const { return m_mode; }

private:
    Store(sqlite3 *db, QString path, Mode mode);
    bool bindAll(sqlite3_stmt *stmt, const QVariantList &params);
    sqlite3_stmt *prepareOne(const QString &sql);
    void noteError();

    sqlite3 *m_db = nullptr;
    QString m_path;
    Mode m_mode;
    QString m_lastError;
    // The file the connection opened, as the file system names it (device and inode).
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

// Commits on commit(); rolls back when destroyed without it.
class Transaction {
public:
    explicit Transaction(Store &store) : m_store(store), m_active(store.begin()) {}
    ~Transaction() { if (m_active) m_store.rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool isActive() const { return m_active; }
    bool commit() { const bool ok = m_active && m_store.commit(); m_active = false; return ok; }

private:
    Store &m_store;
    bool m_active;
};
