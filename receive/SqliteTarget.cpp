#include "receive/SqliteTarget.h"

namespace {

// SQLite's messages in the operator's language, the original kept for whoever looks further.
QString inChinese(const QString &message)
{
    static const std::pair<const char *, const char *> known[] = {
        {"database is locked", "数据库正被另一个程序写入"},
        {"database or disk is full", "磁盘已满"},
        {"disk I/O error", "磁盘读写错误"},
        {"readonly database", "数据库只读，无法写入"},
        {"file is not a database", "不是 SQLite 数据库文件"},
        {"unable to open database file", "无法打开数据库文件"},
        {"constraint failed", "数据违反数据库的约束"},
        {"no such table", "数据库中缺少表"},
        {"no such column", "数据库中缺少列"},
        {"malformed", "数据库文件已损坏"},
    };
    // The first entry found within the message wins: "UNIQUE constraint failed: t.c" gets the text
    // for "constraint failed". Both values go into one arg() call, so a "%1" inside the message is
    // not replaced.
    for (const auto &[english, chinese] : known) {
        if (message.contains(QLatin1String(english)))
            return QStringLiteral("SQLite：%1（%2）").arg(QString::fromUtf8(chinese), message);
    }
    return QStringLiteral("SQLite：") + message;
}

} // namespace

std::unique_ptr<ReceivingTarget> SqliteTarget::open(const QString &path, QString *error)
{
    QString why;
    std::unique_ptr<Store> store = Store::openPlain(path, &why);
    if (!store) {
        if (error)
            *error = inChinese(why);
        return nullptr;
    }
    // A package of a large office is hundreds of megabytes in one transaction.
    store->ExecSql(QStringLiteral("PRAGMA cache_size=-32768"));
    // Sorting the current rows for an export, and the temporary tables of a large load, go to a
    // file rather than to memory (the library's own default keeps them in memory).
    store->ExecSql(QStringLiteral("PRAGMA temp_store=FILE"));
    store->ExecSql(QStringLiteral("PRAGMA temp.cache_size=-8192"));
    return std::unique_ptr<ReceivingTarget>(new SqliteTarget(std::move(store)));
}

bool SqliteTarget::begin()
{
    // A load of a large package holds the file for minutes: a second loader waits its turn.
    for (;;) {
        if (m_store->begin())
            return true;
        // The test needs SQLite's own English text, so it reads the Store's message before
        // inChinese() changes it. Another error ends the loop; a lock is tried again for as long
        // as it is held.
        if (!m_store->lastError().contains(QLatin1String("database is locked")))
            return fail(inChinese(m_store->lastError()));
        noteWaiting(QStringLiteral("另一个导入正在写入该数据库，等待其结束……"));
    }
}

bool SqliteTarget::commit()
{
    return m_store->commit() || fail(inChinese(m_store->lastError()));
}

void SqliteTarget::rollback()
{
    // A load broken off between startRows() and endRows() still holds its insert, which is dropped
    // before the transaction ends.
    m_insert.reset();
    m_store->rollback();
}

bool SqliteTarget::exec(const QString &sql, const QVariantList &params)
{
    return m_store->ExecSql(sql, params) || fail(inChinese(m_store->lastError()));
}

std::optional<QString> SqliteTarget::scalar(const QString &sql, const QVariantList &params)
{
    const std::optional<RowSet> rows = m_store->query(sql, params);
    if (!rows) {
        fail(inChinese(m_store->lastError()));
        return std::nullopt;
    }
    // No row and an SQL NULL both give a null string, which a caller can tell from the
    // std::nullopt of a failure.
    if (rows->rows.isEmpty() || rows->rows.first().isEmpty() || rows->rows.first().first().isNull())
        return QString();
    return rows->rows.first().first().toString();
}

bool SqliteTarget::eachRow(const QString &sql, const QVariantList &params, const RowSink &each)
{
    Statement query = m_store->prepare(sql, params);
    if (!query.isValid())
        return fail(m_store->lastError());
    QStringList values(query.columnCount());
    for (;;) {
        const Statement::Step step = query.step();
        if (step == Statement::Step::Done)
            return true;
        if (step == Statement::Step::Error)
            return fail(query.errorMessage());
        // The list is reused from row to row; as it is implicitly shared, a copy the sink keeps is
        // not changed by the next row.
        for (int i = 0; i < values.size(); ++i)
            values[i] = query.isNull(i) ? QString() : query.text(i);
        // A sink that has seen enough ends the query early, and that counts as success.
        if (!each(values))
            return true;
    }
}

bool SqliteTarget::startRows(const QString &table, const QList<BulkColumn> &columns)
{
    const QStringList names = takeBulkColumns(columns);
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',') +
                        QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(u',') +
                        QLatin1Char(')');
    Statement insert = m_store->prepareUnbound(sql);
    if (!insert.isValid())
        return fail(inChinese(m_store->lastError()));
    m_insert.emplace(std::move(insert));
    return true;
}

bool SqliteTarget::row(const QList<CsvField> &fields)
{
    // Needs a successful startRows() before it, since m_insert is empty otherwise.
    Statement &insert = *m_insert;
    for (int i = 0; i < fields.size(); ++i) {
        const CsvField &field = fields.at(i);
        bool ok = true;
        if (field.isNull)
            ok = insert.bindNull(i);
        else if (m_forms.at(i) == BulkColumn::Form::Bytes)
            ok = insert.bindBlob(i, field.value);
        else
            ok = insert.bindText(i, field.value); // the column's affinity makes digits an integer
        if (!ok)
            return fail(inChinese(insert.errorMessage()));
    }
    const bool done = insert.step() == Statement::Step::Done;
    if (!done)
        fail(inChinese(insert.errorMessage()));
    // Reset after a failed step too, because SQLite takes no new values on a statement that was
    // stepped and not reset. The error text is read before this, while it still belongs to the
    // step.
    insert.reset();
    return done;
}

bool SqliteTarget::endRows()
{
    // Each step has already written its row, so nothing is left to send.
    m_insert.reset();
    return true;
}
