/*
 * Opens SQLite databases, encrypted through SQLCipher or plain, and runs SQL on them over one
 * connection per Store. The openers check key, access and journal mode before a Store exists, and
 * report through their error argument. After that, SQL text goes through prepareOne and its values
 * through bindAll, and the calling method decides what to make of the rows. Failures there are
 * kept in m_lastError, which a later success does not clear. Transactions do not nest: begin
 * refuses a second one, while NextPersonId joins an open one or brings its own.
 */
#include "store/Store.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBusyTimeoutMs = 5000;

QString errorText(sqlite3 *db)
{
    // SQLite leaves the handle null only when it could not allocate one, so a null handle has no
    // message of its own to ask for.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Runs a statement without parameters, stepping through any rows it gives.
bool runPlain(sqlite3 *db, const char *sql, QString *firstValue = nullptr)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            *firstValue = text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, 0)) : QString();
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Once, before the engine's first connection: its count of allocated memory serialises every
// allocation of every connection behind one lock (this build has no lookaside memory), which
// the export's connections, reading side by side on their own threads, kept waiting for.
// Nothing here reads that count.
void configureEngine()
{
    // A static initialiser runs once even when several threads arrive together. SQLite accepts
    // this setting only before it is initialised, so each opener calls this function before its
    // first SQLite call.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

// Keys a fresh connection and proves that the library is SQLCipher and the key fits the file.
bool keyAndCheck(sqlite3 *db, const QString &key, bool readWrite, QString *error)
{
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.isEmpty()) {
        setError(error, QStringLiteral("empty database key"));
        return false;
    }
    if (sqlite3_key(db, keyBytes.constData(), int(keyBytes.size())) != SQLITE_OK) {
        setError(error, errorText(db));
        return false;
    }
    // A plain SQLite library accepts the key silently and would read or write clear text.
    QString cipherVersion;
    if (!runPlain(db, "PRAGMA cipher_version", &cipherVersion) || cipherVersion.isEmpty()) {
        setError(error, QStringLiteral("the SQLite library has no encryption"));
        return false;
    }
    // Set before the first read: a copy of the program committing just now is waited for, and
    // a locked file is never mistaken for a wrong key or a damaged store.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // sqlite3_key only takes the key and does not test it against the file. This is the first
    // statement that has to decrypt a page, so a wrong key or a file that is no database fails
    // here.
    if (!runPlain(db, "select count(*) from sqlite_master")) {
        setError(error, errorText(db));
        return false;
    }
    if (readWrite) {
        QString journal;
        if (!runPlain(db, "PRAGMA journal_mode=DELETE", &journal) ||
            journal.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0 ||
            !runPlain(db, "PRAGMA synchronous=FULL")) {
            setError(error, errorText(db));
            return false;
        }
    }
    return true;
}

// The types bindValue stores as a 64-bit integer. QChar is not among them and is bound as text
// through the string fallback.
bool isIntegral(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

int bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone before
    // the statement is stepped.
    return sqlite3_bind_text(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // In Qt 6 a variant that holds a null QString is not null itself, so it passes this test and
    // is stored as empty text, not as NULL. An invalid date or time passes too, which is why the
    // branches below check validity again.
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QString)
        return bindText(stmt, index, value.toString());
    if (typeId == QMetaType::Bool)
        return sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
    if (isIntegral(typeId))
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    if (typeId == QMetaType::Double || typeId == QMetaType::Float)
        return sqlite3_bind_double(stmt, index, value.toDouble());
    if (typeId == QMetaType::QDate) {
        const QDate date = value.toDate();
        // Fixed-width text with the year first sorts and compares in SQL in date order.
        return date.isValid() ? bindText(stmt, index, date.toString(QStringLiteral("yyyy-MM-dd")))
                              : sqlite3_bind_null(stmt, index);
    }
    if (typeId == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        // Whole seconds are kept: 08:05:09.750 is stored as 08:05:09.
        return dateTime.isValid() ? bindText(stmt, index, dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                  : sqlite3_bind_null(stmt, index);
    }
    if (typeId == QMetaType::QTime) {
        const QTime time = value.toTime();
        return time.isValid() ? bindText(stmt, index, time.toString(QStringLiteral("HH:mm:ss")))
                              : sqlite3_bind_null(stmt, index);
    }
    if (typeId == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    if (value.canConvert<QString>())
        return bindText(stmt, index, value.toString());
    // No way to store this type; bindAll turns the code into a message that names the position and
    // the type.
    return SQLITE_MISMATCH;
}

bool onlySpaceOrSemicolons(const char *tail)
{
    // "select 1; " leaves a tail that passes. A comment after the semicolon does not, because its
    // first character is neither a space nor a semicolon.
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

} // namespace

ColumnKind columnKindFromDeclType(const QString &declType)
{
    // Case, outer spaces and a length in brackets do not matter: " varchar(20) " is reduced to
    // VARCHAR and found to be Text.
    QString base = declType.trimmed().toUpper();
    const qsizetype paren = base.indexOf(QLatin1Char('('));
    if (paren >= 0)
        base = base.left(paren).trimmed();
    if (base.isEmpty())
        return ColumnKind::Unknown;
    // The text kinds match anywhere in the name, so MEMO TEXT and VARCHAR are both caught. The
    // date kinds below need the whole name, which keeps DATE and DATETIME apart.
    if (base.contains(QLatin1String("TEXT")) || base.contains(QLatin1String("MEMO")) ||
        base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("CLOB")))
        return ColumnKind::Text;
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BOOL"))
        return ColumnKind::Boolean;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP"))
        return ColumnKind::DateTime;
    if (base == QLatin1String("DATE"))
        return ColumnKind::Date;
    if (base.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (base == QLatin1String("REAL") || base == QLatin1String("DOUBLE") || base == QLatin1String("FLOAT") ||
        base == QLatin1String("NUMERIC"))
        return ColumnKind::Real;
    if (base == QLatin1String("BLOB"))
        return ColumnKind::Blob;
    return ColumnKind::Unknown;
}

int RowSet::indexOf(const QString &column) const
{
    // With two columns of the same name, as a join can give, the first one wins.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Statement::Statement(Statement &&other) noexcept
    : m_stmt(other.m_stmt)
{
    // The source gives up the handle, so that only one of the two objects finalizes it. An emptied
    // Statement stays usable: its methods check for null.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far ends here. NextPersonId and MarkChanged use this by assigning
        // Statement(nullptr) to finish a read before they write.
        sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Step Statement::step()
{
    if (!m_stmt)
        return Step::Error;
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    // Busy, constraint and I/O failures all become Error; the text that tells them apart has to be
    // fetched from the connection before another call on it.
    default:
        return Step::Error;
    }
}

QString Statement::errorMessage() const
{
    // SQLite keeps the message per connection, not per statement, so a later call through another
    // statement can replace it.
    return m_stmt ? errorText(sqlite3_db_handle(m_stmt)) : QString();
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int i) const
{
    const char *name = m_stmt ? sqlite3_column_name(m_stmt, i) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

ColumnKind Statement::columnKind(int i) const
{
    // Only a result column taken directly from a table column has a declared type; an expression
    // such as count(*) has none and gives Unknown.
    const char *decl = m_stmt ? sqlite3_column_decltype(m_stmt, i) : nullptr;
    return decl ? columnKindFromDeclType(QString::fromUtf8(decl)) : ColumnKind::Unknown;
}

bool Statement::isNull(int i) const
{
    return !m_stmt || sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

QVariant Statement::value(int i) const
{
    if (!m_stmt)
        return {};
    // The stored type of this cell decides, not the declared one. What bindValue wrote from a bool
    // therefore comes back as an integer 0 or 1, and a date as text; columnKind tells the caller
    // how to read them.
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(text(i));
    case SQLITE_BLOB: {
        // A zero-length BLOB comes with a null pointer and length 0. The result is still a
        // QByteArray variant, unlike the invalid variant that stands for NULL.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return {};
    }
}

QString Statement::text(int i) const
{
    const QByteArrayView bytes = utf8(i);
    // Keeps NULL and empty text apart: NULL gives a null QString, empty text an empty one that is
    // not null.
    return bytes.data() ? QString::fromUtf8(bytes) : QString();
}

QByteArrayView Statement::utf8(int i) const
{
    if (!m_stmt)
        return {};
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    if (!data)
        return {};
    // The length is asked for after the text, because sqlite3_column_text may convert the value
    // and the byte count must be that of the converted form. The view points into SQLite's memory
    // and ends with the next step, reset or destruction of the statement.
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, i));
}

qint64 Statement::integer(int i) const
{
    // NULL and text that does not start with a number read as 0 as well; isNull tells a NULL from
    // a stored zero.
    return m_stmt ? sqlite3_column_int64(m_stmt, i) : 0;
}

// Positions count from 0 here and from 1 in SQLite, hence i + 1. SQLITE_STATIC stores the pointer
// without copying, so the caller's bytes must stay alive and unchanged until this parameter is
// bound again or the statement is destroyed.
bool Statement::bindText(int i, QByteArrayView utf8)
{
    // A null data pointer would bind NULL; an empty text stays an empty text.
    static const char empty = 0;
    return m_stmt && sqlite3_bind_text(m_stmt, i + 1, utf8.data() ? utf8.data() : &empty, int(utf8.size()),
                                       SQLITE_STATIC) == SQLITE_OK;
}

bool Statement::bindBlob(int i, QByteArrayView bytes)
{
    static const char empty = 0;
    return m_stmt && sqlite3_bind_blob(m_stmt, i + 1, bytes.data() ? bytes.data() : &empty, int(bytes.size()),
                                       SQLITE_STATIC) == SQLITE_OK;
}

bool Statement::bindInteger(int i, qint64 value)
{
    return m_stmt && sqlite3_bind_int64(m_stmt, i + 1, value) == SQLITE_OK;
}

bool Statement::bindNull(int i)
{
    return m_stmt && sqlite3_bind_null(m_stmt, i + 1) == SQLITE_OK;
}

void Statement::reset()
{
    // Bound values survive a reset: a parameter not bound again keeps its last value, and the
    // bytes behind it must then still exist.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

Store::Store(sqlite3 *db, QString path, Mode mode)
    : m_db(db)
    , m_path(std::move(path))
    , m_mode(mode)
{
    struct stat info {};
    // Device and inode identify the file itself, not its name. fileReplaced compares them later to
    // notice that another file has taken over the path.
    if (::stat(QFile::encodeName(m_path).constData(), &info) == 0) {
        m_device = quint64(info.st_dev);
        m_inode = quint64(info.st_ino);
    }
}

Store::~Store()
{
    // Unlike sqlite3_close, this form accepts statements that are still alive: the connection
    // lingers until the last of them is finalized.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Store> Store::open(const QString &path, const QString &key, Mode mode, QString *error)
{
    configureEngine();
    const QFileInfo info(path);
    if (!info.isFile()) {
        setError(error, QStringLiteral("no database file: %1").arg(path));
        return nullptr;
    }
    // An empty file would accept any key; the program never creates one itself.
    if (info.size() == 0) {
        setError(error, QStringLiteral("the database file is empty: %1").arg(path));
        return nullptr;
    }
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open normally still leaves a handle. It carries the message, so the text is
        // read first and the handle closed afterwards.
        setError(error, errorText(db));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    if (!keyAndCheck(db, key, mode == Mode::ReadWrite, error)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return std::unique_ptr<Store>(new Store(db, path, mode));
}

namespace {

// A new, empty file keyed with key, open on db; the file is gone again when it fails.
bool createKeyed(const QString &path, const QString &key, sqlite3 **db, QString *error)
{
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL refuses an existing file or link; the database holds personal data, owner only.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);

    // Without SQLITE_OPEN_CREATE SQLite can only open the file made above with its owner-only
    // mode; it will not make one with permissions of its own choosing.
    bool ok = sqlite3_open_v2(nativePath.constData(), db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (!ok)
        setError(error, errorText(*db));
    if (ok) {
        sqlite3_extended_result_codes(*db, 1);
        // On an empty file the trial read passes with whatever key is given; the library check and
        // the journal settings are what can fail here.
        ok = keyAndCheck(*db, key, true, error);
    }
    if (!ok) {
        sqlite3_close_v2(*db);
        *db = nullptr;
        QFile::remove(path);
    }
    return ok;
}

} // namespace

std::unique_ptr<Store> Store::create(const QString &path, const QString &key, QString *error)
{
    configureEngine();
    sqlite3 *db = nullptr;
    // On failure createKeyed has already closed the connection and removed its file, so nothing is
    // left to undo.
    if (!createKeyed(path, key, &db, error))
        return nullptr;
    // Writes the first page now, so the file is keyed even before any table exists.
    if (!runPlain(db, "PRAGMA user_version=1")) {
        setError(error, errorText(db));
        sqlite3_close_v2(db);
        QFile::remove(path);
        return nullptr;
    }
    return std::unique_ptr<Store>(new Store(db, path, Mode::ReadWrite));
}

bool Store::fileReplaced() const
{
    // An inode of 0 stands for an identity that is not known; without one no replacement is
    // claimed.
    if (m_inode == 0)
        return false;
    struct stat info {};
    // A path that no longer leads to a file counts as replaced.
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return true;
    // Writing into the file in place keeps the inode; renaming another file over it changes the
    // inode. Both numbers are compared because inodes are unique only within one device.
    return quint64(info.st_dev) != m_device || quint64(info.st_ino) != m_inode;
}

bool Store::copyOpenDatabaseTo(const QString &target, const QString &key, QString *error)
{
    sqlite3 *copy = nullptr;
    if (!createKeyed(target, key, &copy, error))
        return false;
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main");
    bool ok = backup != nullptr;
    if (ok) {
        // -1 asks for all remaining pages in one call, so only SQLITE_DONE means a complete copy;
        // busy or locked counts as failure too.
        const int rc = sqlite3_backup_step(backup, -1);
        ok = rc == SQLITE_DONE;
        // The backup has to be finished before the copy is closed, as an open one makes
        // sqlite3_close fail. Its errors are recorded on the destination connection, which is why
        // the message below is read from copy.
        sqlite3_backup_finish(backup);
    }
    if (!ok)
        setError(error, errorText(copy));
    // The close stands on the left of && so that it runs after a failed backup too. A close that
    // fails also makes the copy a failure, and the target is removed.
    ok = sqlite3_close(copy) == SQLITE_OK && ok;
    if (!ok)
        QFile::remove(target);
    return ok;
}

std::unique_ptr<Store> Store::openPlain(const QString &path, QString *error)
{
    configureEngine();
    const QByteArray nativePath = QFile::encodeName(path);
    // A missing file is made with zero bytes, which SQLite takes for a new, empty database. Unlike
    // open, this method therefore accepts an empty file.
    if (!QFileInfo::exists(path)) {
        // Personal data of many offices: owner only from the first byte.
        const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Another process may have made it in between: then it is opened like any existing file.
        if (fd < 0 && errno != EEXIST) {
            setError(error, QStringLiteral("无法创建 %1：%2").arg(path, QString::fromLocal8Bit(strerror(errno))));
            return nullptr;
        }
        if (fd >= 0)
            ::close(fd);
    } else if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("%1 不是文件").arg(path));
        return nullptr;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(nativePath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        setError(error, QStringLiteral("无法打开 %1：%2").arg(path, errorText(db)));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Before the first statement: a file another process is writing is waited for, not refused.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The argument is built before the call, so errorText(db) in it is read while the connection
    // is still open.
    auto fail = [&](const QString &text) {
        setError(error, text);
        sqlite3_close_v2(db);
        return nullptr;
    };
    // Opening alone does not read the file. An encrypted or foreign file is first noticed here,
    // when SQLite looks at the header.
    if (!runPlain(db, "select count(*) from sqlite_master"))
        return fail(QStringLiteral("%1 不是未加密的 SQLite 数据库：%2").arg(path, errorText(db)));
    // SQLite falls back to reading only when the file is write-protected.
    if (sqlite3_db_readonly(db, "main") != 0)
        return fail(QStringLiteral("%1 无法写入").arg(path));
    QString journal;
    if (!runPlain(db, "PRAGMA journal_mode=DELETE", &journal) ||
        journal.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0 || !runPlain(db, "PRAGMA synchronous=FULL"))
        return fail(QStringLiteral("无法设置 %1：%2").arg(path, errorText(db)));
    return std::unique_ptr<Store>(new Store(db, path, Mode::ReadWrite));
}

void Store::noteError()
{
    // Takes the message of the latest failed call, so it has to run before anything else uses the
    // connection.
    m_lastError = errorText(m_db);
}

bool Store::bindAll(sqlite3_stmt *stmt, const QVariantList &params)
{
    // SQLite runs a parameter that was never bound as NULL, so a list that is too short would
    // quietly change what the statement matches. The count is checked before the first value is
    // bound.
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        m_lastError = QStringLiteral("statement expects %1 values, %2 given")
                          .arg(sqlite3_bind_parameter_count(stmt))
                          .arg(params.size());
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (bindValue(stmt, i + 1, params.at(i)) != SQLITE_OK) {
            m_lastError = QStringLiteral("cannot bind value %1 (%2)")
                              .arg(i + 1)
                              .arg(QString::fromLatin1(params.at(i).typeName()));
            return false;
        }
    }
    return true;
}

sqlite3_stmt *Store::prepareOne(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // Blank text prepares with SQLITE_OK and yet gives no statement, so the pointer is tested
    // along with the code.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        if (stmt)
            noteError();
        else
            m_lastError = sql.trimmed().isEmpty() ? QStringLiteral("empty statement") : errorText(m_db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // One call runs one statement: a second one in the text is refused, not silently dropped.
    if (!onlySpaceOrSemicolons(tail)) {
        m_lastError = QStringLiteral("more than one statement in one call");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

Statement Store::prepare(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = prepareOne(sql);
    // Whichever of the two parts failed, m_lastError is already set and the caller sees an invalid
    // Statement.
    if (stmt && !bindAll(stmt, params)) {
        sqlite3_finalize(stmt);
        return Statement(nullptr);
    }
    return Statement(stmt);
}

// For a statement that gets its values from the bind methods of Statement, with reset between
// runs. The count check of bindAll does not apply: a parameter left out runs as NULL.
Statement Store::prepareUnbound(const QString &sql)
{
    return Statement(prepareOne(sql));
}

bool Store::ExecSql(const QString &sql, const QVariantList &params)
{
    Statement stmt = prepare(sql, params);
    if (!stmt.isValid())
        return false;
    Statement::Step step;
    // Rows are passed over, but the stepping must go on until Done, since a statement that returns
    // rows is finished only then.
    while ((step = stmt.step()) == Statement::Step::Row) {
    }
    if (step == Statement::Step::Error) {
        noteError();
        return false;
    }
    return true;
}

// A failed check answers true just as a found row does, so true does not prove that the row
// exists. false is given only when the query ran and found nothing.
bool Store::SqlExists(const QString &sql, const QVariantList &params)
{
    Statement stmt = prepare(sql, params);
    if (!stmt.isValid())
        return true;
    switch (stmt.step()) {
    case Statement::Step::Row:
        return true;
    case Statement::Step::Done:
        return false;
    case Statement::Step::Error:
        break;
    }
    noteError();
    return true;
}

QString Store::SqlScalar(const QString &sql, const QVariantList &params)
{
    Statement stmt = prepare(sql, params);
    if (!stmt.isValid())
        return QString();
    const Statement::Step step = stmt.step();
    if (step == Statement::Step::Error)
        noteError();
    // An error, no row and NULL all give a null QString; stored empty text gives an empty one that
    // is not null. Only the first row is read.
    if (step != Statement::Step::Row || stmt.columnCount() == 0 || stmt.isNull(0))
        return QString();
    return stmt.text(0);
}

qint64 Store::NextPersonId()
{
    // The read and the update belong together when a second copy of the program shares the file.
    const bool ownTransaction = !inTransaction();
    if (ownTransaction && !begin())
        return 0;
    // Undoes only a transaction started here; one opened by the caller stays open for the caller
    // to end. 0 can serve as the failure value because numbers start at 1.
    auto fail = [&] {
        if (ownTransaction)
            rollback();
        return qint64(0);
    };

    Statement read = prepare(QStringLiteral("select ConfigValue from config where ConfigName ='人员编号' "));
    if (!read.isValid())
        return fail();
    const Statement::Step step = read.step();
    if (step == Statement::Step::Error) {
        noteError();
        return fail();
    }
    qint64 next = 1;
    if (step == Statement::Step::Row) {
        bool ok = false;
        const qint64 current = read.text(0).trimmed().toLongLong(&ok);
        // The stored text " 41 " gives 42, and text that is no number counts as 0 and gives 1.
        // 2147483646 still yields 2147483647, the last number; after that the call fails.
        const qint64 last = ok ? current : 0;
        // A person number is a 32-bit integer; a counter outside that range allocates nothing.
        if (last < 0 || last >= std::numeric_limits<qint32>::max()) {
            m_lastError = QStringLiteral("person counter out of range");
            return fail();
        }
        next = last + 1;
    }
    // Finalizes the read, so no statement is still open on config when it is written and the
    // transaction commits.
    read = Statement(nullptr);

    const QString value = QString::number(next);
    const bool written =
        step == Statement::Step::Row
            ? ExecSql(QStringLiteral("update config set ConfigValue=? where ConfigName='人员编号'"), {value})
            : ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values ('人员编号', ?)"), {value});
    if (!written)
        return fail();
    // commit rolls back by itself when it fails, so the number is not used up. Inside a caller's
    // transaction the number is firm only once the caller commits; after a rollback the next call
    // hands it out again.
    if (ownTransaction && !commit())
        return 0;
    return next;
}

// Leaves one mark however often it is called for the same table and key: an existing row already
// counts as success, and only a missing one is inserted.
bool Store::MarkChanged(const QString &tableName, qint64 key)
{
    Statement check = prepare(QStringLiteral("select 1 from chgrecord where TableName=? and KeyV=?"), {tableName, key});
    if (!check.isValid())
        return false;
    switch (check.step()) {
    case Statement::Step::Row:
        return true;
    case Statement::Step::Done:
        break;
    case Statement::Step::Error:
        noteError();
        return false;
    }
    check = Statement(nullptr);
    return ExecSql(QStringLiteral("insert into chgrecord (TableName, KeyV) values (?, ?)"), {tableName, key});
}

std::optional<RowSet> Store::query(const QString &sql, const QVariantList &params)
{
    Statement stmt = prepare(sql, params);
    if (!stmt.isValid())
        return std::nullopt;
    RowSet result;
    const int count = stmt.columnCount();
    for (int i = 0; i < count; ++i) {
        // Names and kinds share the index of the cells in each row. They are filled before the
        // first step, so a result without rows still describes its columns.
        result.columns.append(stmt.columnName(i));
        result.kinds.append(stmt.columnKind(i));
    }
    Statement::Step step;
    while ((step = stmt.step()) == Statement::Step::Row) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(stmt.value(i));
        result.rows.append(std::move(row));
    }
    // Rows read before the error are dropped, so a caller never takes part of a result for the
    // whole. An empty RowSet means no matches, nullopt a failure.
    if (step == Statement::Step::Error) {
        noteError();
        return std::nullopt;
    }
    return result;
}

bool Store::begin()
{
    if (inTransaction()) {
        m_lastError = QStringLiteral("a transaction is already open");
        return false;
    }
    // A writer takes its lock at the start, so a second copy waits instead of failing halfway.
    return ExecSql(m_mode == Mode::ReadWrite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

bool Store::commit()
{
    if (!inTransaction()) {
        m_lastError = QStringLiteral("no transaction is open");
        return false;
    }
    // A COMMIT can fail, for instance on a lock, and leave the transaction open.
    if (ExecSql(QStringLiteral("COMMIT")))
        return true;
    // Never leave a half-finished transaction open behind a failed commit.
    const QString commitError = m_lastError;
    // The rollback runs through ExecSql and may overwrite m_lastError, so the reason for the
    // failed commit is saved before and put back after.
    rollback();
    m_lastError = commitError;
    return false;
}

void Store::rollback()
{
    // SQLite ends a transaction by itself after some errors, such as a full disk; a ROLLBACK sent
    // then would only add an error of its own.
    if (inTransaction())
        ExecSql(QStringLiteral("ROLLBACK"));
}

bool Store::inTransaction() const
{
    // Autocommit is off exactly between BEGIN and its end. Asking SQLite instead of keeping a flag
    // stays right after a rollback SQLite made itself.
    return sqlite3_get_autocommit(m_db) == 0;
}

bool Store::isReadOnly() const
{
    // Asks the connection rather than m_mode, because SQLite may open a write-protected file for
    // reading only although writing was requested.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 Store::lastInsertRowId() const
{
    // Belongs to the latest insert on this connection, so read it straight after that insert:
    // MarkChanged and NextPersonId can insert rows of their own.
    return sqlite3_last_insert_rowid(m_db);
}

int Store::changes() const
{
    // Counts the rows of the latest insert, update or delete; a select in between leaves the
    // number as it was.
    return sqlite3_changes(m_db);
}
