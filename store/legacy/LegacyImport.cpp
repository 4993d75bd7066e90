/*
 * Fills a new store from an Access file and puts it in place once it has been checked. A run first
 * checks the file's tables, who owns it and whether a store is already there; then it writes the
 * rows under a temporary name, counts them again and renames the result. Each schema table gets a
 * plan. A reader thread follows the plans and packs rows into batches, while the calling thread
 * takes them in the same order and inserts them; a third thread hashes the passwords. Errors and
 * findings gather in one result.
 */
#include "store/legacy/LegacyImport.h"

#include "store/Backups.h"
#include "store/FileHelpers.h"
#include "store/InstallationPaths.h"
#include "store/Passwords.h"
#include "store/Schema.h"
#include "store/Scrambler.h"
#include "store/Store.h"
#include "store/legacy/RowBatches.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>
#include <utility>

namespace {

// Without these the file is not one of this system's databases, whatever else it holds.
const QStringList kCoreTables = {QStringLiteral("config"), QStringLiteral("yhxx"),      QStringLiteral("jcxx"),
                                 QStringLiteral("city"),   QStringLiteral("chgrecord"), QStringLiteral("t_logs"),
                                 QStringLiteral("t_jbqk")};

constexpr qint64 kProgressEvery = 2000;
// A batch of rows on its way from the reading thread; a few of them wait at most.
constexpr qsizetype kBatchRows = 2000;
// A batch is handed over at whichever limit it reaches first. The row that crosses the byte limit
// still belongs to it, so a batch can exceed 1048576 bytes by part of one row.
constexpr qsizetype kBatchBytes = 1 << 20;
constexpr size_t kQueuedBatches = 16;

// Returns the name as the file spells it, since that spelling goes to columns() and readRows()
// later. A null string means no match; callers test it with isEmpty().
QString findName(const QStringList &names, const QString &name)
{
    for (const QString &candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return {};
}

QStringList namesOf(const QList<AccessColumn> &columns)
{
    QStringList names;
    for (const AccessColumn &column : columns)
        names.append(column.name);
    return names;
}

// The position of name among names, ignoring letter case as the file's engine does; -1 when absent.
int indexOf(const QStringList &names, const QString &name)
{
    return int(names.indexOf(findName(names, name)));
}

// Wraps the text without copying it. "12" gives 12; "12.5" or an empty text returns false, and the
// number must then not be used.
bool parseInteger(QByteArrayView text, qint64 *value)
{
    bool ok = false;
    *value = QByteArray::fromRawData(text.data(), text.size()).toLongLong(&ok);
    return ok;
}

// One column of the new table and where its values come from in the file.
struct ColumnCopy {
    const ColumnDef *target;
    AccessType source;
    bool password = false; // yhxx.Passwd: a scrambled value becomes the program's hash
};

// Where the person's number, name and photo path are among a t_jbqk row's copied columns.
struct PhotoColumns {
    int ryid = -1;
    int xm = -1;
    int zpwj = -1;
};

// How one table of the schema is filled from the file.
struct TablePlan {
    // Also identifies the plan: writeStore compares this address to put the reports back in schema
    // order.
    const TableDef *table = nullptr;
    QString fileTable; // empty: the file lacks it
    // Grows together with copies, so value i of a row read with wanted belongs to copies[i]. An
    // entry must go into both or into neither.
    QList<int> wanted; // the file's columns, in the order of copies
    QList<ColumnCopy> copies;
    QString insertSql;
    PhotoColumns photo;
    LegacyTableReport report;
};

// Good for one run: the result, the row counters and the hashes build up in the members. The
// settings are held by reference and must outlive the object.
class Conversion {
public:
    Conversion(const QString &appDir, const QString &source, const DeploymentSettings &settings,
               const LegacyProgress &progress)
        : m_appDir(appDir)
        , m_source(source)
        , m_settings(settings)
        , m_progress(progress)
    {
    }

    LegacyImportResult run(const LegacyLoginAsk &askLogin);

private:
    bool fail(const QString &error)
    {
        m_result.error = error;
        return false;
    }
    bool checkTables();
    bool checkOwner(const LegacyLoginAsk &askLogin);
    bool checkExistingStore();
    bool writeStore(const QString &path);
    bool planTable(const TableDef &table, const QString &fileTable, TablePlan *plan);
    // Runs on the reader thread. Being const it cannot touch m_result; its errors travel through
    // the queue to the writing thread.
    void readTables(const QList<TablePlan> &plans, BatchQueue &queue) const;
    bool writeTable(Store &store, TablePlan &plan, BatchQueue &queue);
    bool bindValue(Statement &insert, int at, const ColumnCopy &column, const AccessRow &row, int i,
                   QByteArray *scratch);
    bool proveStore(const QString &path);
    bool putInPlace(const QString &temporary);
    void notePhoto(const AccessRow &row, const PhotoColumns &columns);
    bool hashPasswords(const QString &fileTable, int passwdColumn);
    QString passwordHash(const QString &stored);

    QString m_appDir;
    QString m_source;
    const DeploymentSettings &m_settings;
    LegacyProgress m_progress;
    std::unique_ptr<AccessFile> m_file;
    LegacyImportResult m_result;
    // Set by checkExistingStore and read by putInPlace: an empty store is there and must be backed
    // up before the rename replaces it.
    bool m_replacesStore = false;
    // The accounts' hashes, made on a thread of their own while the rows are copied: each
    // takes a good part of a second by design.
    std::future<QHash<QString, QString>> m_hashing;
    QHash<QString, QString> m_hashes;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

// Only a missing core table refuses the file. Another schema table may be absent and is then
// created empty; a table unknown to the schema is reported and left out.
bool Conversion::checkTables()
{
    const QStringList fileTables = m_file->tableNames();
    QStringList missing;
    for (const QString &core : kCoreTables) {
        if (findName(fileTables, core).isEmpty())
            missing.append(core);
    }
    if (!missing.isEmpty()) {
        // Every table the schema names that the file lacks, so the office sees what it holds.
        for (const TableDef &table : schemaTables()) {
            if (findName(fileTables, table.name).isEmpty() && !missing.contains(table.name))
                missing.append(table.name);
        }
        return fail(QStringLiteral("不是本系统的数据库，缺少数据表：") + missing.join(QStringLiteral("、")));
    }
    for (const QString &name : fileTables) {
        if (!schemaTable(name))
            m_result.report.droppedTables.append(name);
    }
    return true;
}

// Equal database passwords settle the matter without a question. Otherwise the operator must log
// in with an account stored in the file itself; with no callback, or when it returns nullopt, the
// conversion is refused. Call checkTables first, as it makes sure that yhxx is there.
bool Conversion::checkOwner(const LegacyLoginAsk &askLogin)
{
    const auto password = accessDatabasePassword(m_source);
    if (!password)
        return fail(QStringLiteral("文件头无法读取：") + m_source);
    if (*password == m_settings.DatabasePassword)
        return true;
    const QString reason = QStringLiteral("数据库密码与本程序的设置（DatabasePassword）不符");
    const auto login = askLogin ? askLogin(reason) : std::nullopt;
    if (!login)
        return fail(reason + QStringLiteral("，未转换。"));
    // The file's own accounts: one holding 用户管理 shows that the office converts its own file.
    const QString fileTable = findName(m_file->tableNames(), QStringLiteral("yhxx"));
    QString error;
    const auto columns = m_file->columns(fileTable, &error);
    if (!columns)
        return fail(error);
    const QStringList names = namesOf(*columns);
    // The order fixes the row positions used below: 0 is the login code, 1 the stored password, 2
    // the permission.
    const QList<int> wanted = {indexOf(names, QStringLiteral("LoginCode")), indexOf(names, QStringLiteral("Passwd")),
                               indexOf(names, QStringLiteral("_用户管理"))};
    if (wanted.contains(-1))
        return fail(reason + QStringLiteral("；文件的帐户表不完整，无法确认。"));
    bool confirmed = false;
    qint64 rows = 0;
    const bool read = m_file->readRows(
        fileTable, wanted,
        [&](const AccessRow &row) {
            const QString code = QString::fromUtf8(row.value(0));
            qint64 admin = 0;
            // The password is verified last because hashing is slow by design: only a row with the
            // right code and a non-zero permission gets that far. A permission of -1, Access's
            // True, counts as much as 1.
            if (code.compare(login->loginCode, Qt::CaseInsensitive) == 0 && parseInteger(row.value(2), &admin) &&
                admin != 0 && VerifyPassword(login->password, QString::fromUtf8(row.value(1)), m_settings))
                confirmed = true;
            return true;
        },
        &rows, &error);
    if (!read)
        return fail(error);
    if (!confirmed)
        return fail(reason + QStringLiteral("；帐户、密码不对或该帐户没有用户管理权限，未转换。"));
    m_result.report.ownerByLogin = true;
    return true;
}

// Decides whether the new store may take its place. An empty place, or the source itself lying
// there, needs no further look. Another Access file, a store that does not open and a store with
// persons are each refused.
bool Conversion::checkExistingStore()
{
    const QString store = storeFilePath(m_appDir);
    if (!QFileInfo::exists(store) || QFileInfo(store) == QFileInfo(m_source))
        return true;
    if (accessFileFormat(store))
        return fail(QStringLiteral("安装文件夹中已有另一个Access数据库：") + store);
    QString error;
    const auto existing = Store::open(store, m_settings.DatabasePassword, Store::Mode::ReadOnly, &error);
    if (!existing)
        return fail(QStringLiteral("安装文件夹中已有无法打开的数据库（") + error + QStringLiteral("），未转换。"));
    const QString persons = existing->SqlScalar(QStringLiteral("select count(*) from t_jbqk"));
    // The count comes back as text. Anything but "0" refuses, so an answer that is no count does
    // not lead to a replaced store.
    if (persons != QLatin1String("0"))
        return fail(QStringLiteral("安装文件夹中的数据库已有人员信息，未转换：") + store);
    m_replacesStore = true;
    return true;
}

// Counts the row's photo as found or lists it as missing; no photo is copied. The caller makes
// sure that zpwj is not negative, while ryid and xm may be -1 and then leave their part of the
// label empty.
void Conversion::notePhoto(const AccessRow &row, const PhotoColumns &columns)
{
    const int ryid = columns.ryid;
    const int xm = columns.xm;
    if (row.isNull(columns.zpwj) || row.value(columns.zpwj).isEmpty())
        return;
    const QString stored = QString::fromUtf8(row.value(columns.zpwj));
    if (QFileInfo(resolvePhotoPath(m_appDir, stored)).isFile()) {
        ++m_result.report.photosFound;
        return;
    }
    const QString person = (ryid < 0 ? QString() : QString::fromUtf8(row.value(ryid))) + QLatin1Char(' ') +
                           (xm < 0 ? QString() : QString::fromUtf8(row.value(xm)));
    m_result.report.photosMissing.append(person.trimmed() + QStringLiteral("：") + stored);
}

// Chooses the conversion by the schema's column kind; the file's type matters for dates alone. A
// number that does not parse, such as "12.5" for an integer column, is bound as the text it was.
// False means a failed bind or a password without a hash, and writeTable then ends the conversion.
bool Conversion::bindValue(Statement &insert, int at, const ColumnCopy &column, const AccessRow &row, int i,
                           QByteArray *scratch)
{
    if (row.isNull(i))
        return insert.bindNull(at);
    const QByteArrayView value = row.value(i);
    qint64 number = 0;
    switch (column.target->kind) {
    case ColumnKind::Integer:
        return parseInteger(value, &number) ? insert.bindInteger(at, number) : insert.bindText(at, value);
    case ColumnKind::Boolean:
        // Access writes True as -1 where a Yes/No is read as a number.
        return parseInteger(value, &number) ? insert.bindInteger(at, number != 0 ? 1 : 0) : insert.bindText(at, value);
    // "2003-05-01 00:00:00" has 19 characters and becomes "2003-05-01", while "2003-05-01
    // 08:30:00" stays whole.
    case ColumnKind::Date:
        // Dates are kept at midnight as the day alone; a time of day the file holds is kept.
        if (column.source == AccessType::DateTime && value.size() == 19 && value.endsWith(" 00:00:00"))
            return insert.bindText(at, value.first(10));
        return insert.bindText(at, value);
    default:
        break;
    }
    if (column.password && !value.isEmpty()) {
        const QString stored = QString::fromUtf8(value);
        if (!isPasswordHash(stored)) {
            *scratch = passwordHash(stored).toUtf8();
            if (scratch->isEmpty())
                return false;
            ++m_result.report.accountsConverted;
            // The hash sits in the caller's buffer, which outlives this call, so the bytes still
            // exist when writeTable steps the statement. One buffer is enough, as yhxx.Passwd is
            // the one column with the password flag.
            return insert.bindText(at, *scratch);
        }
    }
    return insert.bindText(at, value);
}

// Reads the password column ahead of the copy and starts hashing in the background. This happens
// during planning, before the reader thread exists, so two threads do not read the file at once.
bool Conversion::hashPasswords(const QString &fileTable, int passwdColumn)
{
    QStringList scrambled;
    qint64 rows = 0;
    QString error;
    const bool read = m_file->readRows(
        fileTable, {passwdColumn},
        [&](const AccessRow &row) {
            const QString stored = QString::fromUtf8(row.value(0));
            // Must agree with the test in bindValue: a scrambled value left out here would have no
            // hash later and fail its row. A value already listed is not added again.
            if (!row.isNull(0) && !stored.isEmpty() && !isPasswordHash(stored) && !scrambled.contains(stored))
                scrambled.append(stored);
            return true;
        },
        &rows, &error);
    if (!read)
        return fail(error);
    const OffsetPair pair = m_settings.AccountOffsetPair;
    const PasswordCost cost = m_settings.passwordCost;
    // The thread gets copies of all it needs and touches no member. launch::async starts it at
    // once, where the default policy could put the work off until get(). If the run fails early,
    // destroying the future waits for this work to end.
    m_hashing = std::async(std::launch::async, [scrambled, pair, cost] {
        QHash<QString, QString> hashes;
        for (const QString &stored : scrambled)
            hashes.insert(stored, PasswordHash(UnscrambleText(stored, pair), cost));
        return hashes;
    });
    return true;
}

// The first call waits for the hashing thread and takes over its table. get() leaves the future
// invalid, so later calls go straight to the lookup. An unknown value gives an empty string, which
// bindValue treats as a failure.
QString Conversion::passwordHash(const QString &stored)
{
    if (m_hashing.valid())
        m_hashes = m_hashing.get();
    return m_hashes.value(stored);
}

// Matches the schema's columns to the file's by name and builds the insert statement. A table the
// file lacks gets a plan with an empty fileTable, which reader and writer both skip, and its
// report stays at zero rows.
bool Conversion::planTable(const TableDef &table, const QString &fileTable, TablePlan *plan)
{
    plan->table = &table;
    plan->fileTable = fileTable;
    plan->report.name = table.name;
    plan->report.missingInFile = fileTable.isEmpty();
    if (fileTable.isEmpty())
        return true;
    QString error;
    const auto fileColumns = m_file->columns(fileTable, &error);
    if (!fileColumns)
        return fail(error);
    const QStringList fileNames = namesOf(*fileColumns);
    QStringList targetNames;
    for (const ColumnDef &column : table.columns) {
        const int index = indexOf(fileNames, column.name);
        // Binary values are not carried over. Such a column takes the schema's default as if
        // absent, and the loop below lists it as dropped too.
        if (index < 0 || fileColumns->at(index).type == AccessType::Binary) {
            plan->report.defaultedColumns.append(column.name);
            continue;
        }
        plan->wanted.append(int(index));
        const bool password = table.name == QLatin1String("yhxx") && column.name == QLatin1String("Passwd");
        plan->copies.append({&column, fileColumns->at(index).type, password});
        if (password && !hashPasswords(fileTable, int(index)))
            return false;
        targetNames.append(quotedIdentifier(column.name));
    }
    for (const AccessColumn &column : *fileColumns) {
        if (!table.column(column.name) || column.type == AccessType::Binary)
            plan->report.droppedColumns.append(column.name);
    }
    // Rows without a single known column still count: each becomes a row of defaults.
    plan->insertSql = plan->copies.isEmpty()
                          ? QStringLiteral("insert into %1 default values").arg(quotedIdentifier(table.name))
                          : QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(quotedIdentifier(table.name), targetNames.join(QLatin1Char(',')),
                                     QStringList(plan->copies.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    if (table.name == QLatin1String("t_jbqk")) {
        // Looks among the copied columns, not the file's. If ZPWJ is not copied its position is
        // -1, and writeTable skips the photo check.
        auto copyOf = [&](const QString &name) {
            for (qsizetype i = 0; i < plan->copies.size(); ++i) {
                if (plan->copies.at(i).target->name == name)
                    return int(i);
            }
            return -1;
        };
        plan->photo = {copyOf(QStringLiteral("RYID")), copyOf(QStringLiteral("XM")), copyOf(QStringLiteral("ZPWJ"))};
    }
    m_total += m_file->rowCountHint(fileTable);
    return true;
}

// Sends each table as full batches, then the remainder, then an item with end set that carries the
// row count and any read error. The writer knows a table is finished by that item alone. After a
// failed read no further table is sent.
void Conversion::readTables(const QList<TablePlan> &plans, BatchQueue &queue) const
{
    for (int t = 0; t < plans.size(); ++t) {
        const TablePlan &plan = plans.at(t);
        if (plan.fileTable.isEmpty())
            continue;
        const auto fresh = [&] {
            BatchItem next;
            next.table = t;
            next.batch = RowBatch(int(plan.wanted.size()));
            return next;
        };
        BatchItem item = fresh();
        bool handedOver = true;
        qint64 rows = 0;
        QString error;
        const bool read = m_file->readRows(
            plan.fileTable, plan.wanted,
            [&](const AccessRow &row) {
                item.batch.append(row);
                if (item.batch.rowCount() < kBatchRows && item.batch.byteCount() < kBatchBytes)
                    return true;
                // The exchange moves the full batch out and leaves an empty one for the next row.
                // push returns false once the queue is closed, and passing that on stops readRows.
                handedOver = queue.push(std::exchange(item, fresh()));
                return handedOver;
            },
            &rows, &error);
        // The writer gave up: nobody takes the rest.
        if (!handedOver)
            return;
        // With 4500 short rows, two batches of 2000 have gone out above and this one holds the
        // last 500.
        if (item.batch.rowCount() > 0 && !queue.push(std::exchange(item, fresh())))
            return;
        // No rows are left in item at this point. That matters because writeTable ignores the
        // batch of an end item.
        item.end = true;
        item.readOk = read;
        item.rowsRead = rows;
        item.error = error;
        if (!queue.push(std::move(item)) || !read)
            return;
    }
}

// Inserts rows until the table's end item arrives. The popped items are taken to be this table's,
// so readTables must go through the same plans in the same order and skip the same ones.
bool Conversion::writeTable(Store &store, TablePlan &plan, BatchQueue &queue)
{
    const TableDef &table = *plan.table;
    LegacyTableReport &report = plan.report;
    Statement insert = store.prepareUnbound(plan.insertSql);
    if (!insert.isValid())
        return fail(QStringLiteral("数据表 %1 无法写入：%2").arg(table.name, store.lastError()));
    QByteArray scratch;
    for (;;) {
        std::optional<BatchItem> item = queue.pop();
        if (!item)
            return fail(QStringLiteral("数据表 %1 未读完").arg(table.name));
        if (item->end) {
            report.read = item->rowsRead;
            return item->readOk || fail(item->error);
        }
        for (qsizetype r = 0; r < item->batch.rowCount(); ++r) {
            const RowBatch::Row row = item->batch.row(r);
            for (qsizetype i = 0; i < plan.copies.size(); ++i) {
                // written counts finished rows, so written + 1 is the failing row's number,
                // counted from 1.
                if (!bindValue(insert, int(i), plan.copies.at(i), row, int(i), &scratch))
                    return fail(QStringLiteral("数据表 %1 第 %2 行的 %3 无法转换")
                                    .arg(table.name)
                                    .arg(report.written + 1)
                                    .arg(plan.copies.at(i).target->name));
            }
            if (insert.step() != Statement::Step::Done)
                return fail(QStringLiteral("数据表 %1 第 %2 行写入失败：%3")
                                .arg(table.name)
                                .arg(report.written + 1)
                                .arg(insert.errorMessage()));
            insert.reset();
            ++report.written;
            if (plan.photo.zpwj >= 0)
                notePhoto(row, plan.photo);
            // m_done runs on across tables, so the callback comes at rows 2000, 4000 and so on of
            // the whole conversion.
            if (m_progress && ++m_done % kProgressEvery == 0)
                m_progress(m_done, m_total);
        }
    }
}

// Plans every table before the reader starts, since the reader holds a reference to the plans. All
// rows go into one transaction, so a failure midway commits nothing.
bool Conversion::writeStore(const QString &path)
{
    QList<TablePlan> plans;
    const QStringList fileTables = m_file->tableNames();
    for (const TableDef &table : schemaTables()) {
        plans.append(TablePlan());
        if (!planTable(table, findName(fileTables, table.name), &plans.last()))
            return false;
    }
    // The accounts come last: their hashes are made meanwhile.
    std::stable_partition(plans.begin(), plans.end(),
                          [](const TablePlan &plan) { return plan.table->name != QLatin1String("yhxx"); });
    QString error;
    std::unique_ptr<Store> store = Store::create(path, m_settings.DatabasePassword, &error);
    if (!store)
        return fail(QStringLiteral("新数据库无法创建：") + error);
    if (!createSchema(*store, &error))
        return fail(QStringLiteral("新数据库无法建表：") + error);
    Transaction transaction(*store);
    if (!transaction.isActive())
        return fail(QStringLiteral("新数据库无法写入：") + store->lastError());
    // The file is read on a thread of its own while this one writes the store.
    BatchQueue queue(kQueuedBatches);
    bool written = true;
    {
        // Leaving this block joins the reader, so queue.close() has to come first: a reader
        // waiting in push on a full queue would otherwise never return. On success the close loses
        // nothing, as every end item has been taken by then.
        std::jthread reader([&] { readTables(plans, queue); });
        for (TablePlan &plan : plans) {
            if (!plan.fileTable.isEmpty() && !writeTable(*store, plan, queue)) {
                written = false;
                break;
            }
        }
        queue.close();
    }
    if (!written)
        return false;
    // The report keeps the schema's order.
    for (const TableDef &table : schemaTables()) {
        for (const TablePlan &plan : std::as_const(plans)) {
            if (plan.table == &table)
                m_result.report.tables.append(plan.report);
        }
    }
    if (!transaction.commit())
        return fail(QStringLiteral("新数据库无法写入：") + store->lastError());
    return true;
}

// Opens the finished file afresh and counts its rows. Comparing with the rows read, not the rows
// written, also catches a row lost between reader and writer. A table the file lacked must count
// 0.
bool Conversion::proveStore(const QString &path)
{
    const QString finding = checkStoreFile(path, m_settings.DatabasePassword);
    if (!finding.isEmpty())
        return fail(QStringLiteral("新数据库检查未通过：") + finding);
    QString error;
    const auto store = Store::open(path, m_settings.DatabasePassword, Store::Mode::ReadOnly, &error);
    if (!store)
        return fail(QStringLiteral("新数据库无法打开：") + error);
    for (const LegacyTableReport &table : std::as_const(m_result.report.tables)) {
        const QString count = store->SqlScalar(QStringLiteral("select count(*) from %1").arg(quotedIdentifier(table.name)));
        if (count != QString::number(table.read))
            return fail(
                QStringLiteral("新数据库的数据表 %1 有 %2 行，文件中有 %3 行").arg(table.name, count).arg(table.read));
    }
    return true;
}

// The order matters. The Access file may itself lie at the store's path, so its copy must exist
// before the rename replaces it. The rename is the last step that can fail, and until then the
// file at that path stays as it was.
bool Conversion::putInPlace(const QString &temporary)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString error;
    if (!keepAccessFile(m_appDir, m_source, stamp, &m_result.report.keptAs, &error))
        return fail(QStringLiteral("Access文件无法保留：") + error);
    // Each failure after the copy was made ends here, so that a refused conversion does not leave
    // the copy behind.
    auto undo = [&](const QString &why) {
        QFile::remove(m_result.report.keptAs);
        m_result.report.keptAs.clear();
        return fail(why);
    };
    const QString store = storeFilePath(m_appDir);
    if (m_replacesStore) {
        const BackupResult kept = writeBackup(m_appDir, m_settings.DatabasePassword);
        if (!kept.ok)
            return undo(QStringLiteral("原有数据库无法备份：") + kept.error);
        m_result.report.replacedStoreKeptAs = kept.path;
    }
    // A journal of the file being replaced must never be played back onto the new store.
    const QString journal = store + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && !QFile::remove(journal))
        return undo(QStringLiteral("无法删除 ") + journal);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(store).constData()) != 0)
        return undo(QStringLiteral("新数据库无法改名为 ") + store);
    syncFolder(m_appDir);
    m_result.report.reportFile =
        QFileInfo(m_result.report.keptAs).path() + QStringLiteral("/LocalRes-access-") + stamp + QStringLiteral(".txt");
    return true;
}

// The checks come before anything is written, and each step runs only if the one before succeeded.
// On failure ok stays false and error tells why, while the report may already be partly filled.
LegacyImportResult Conversion::run(const LegacyLoginAsk &askLogin)
{
    m_result.report.source = QFileInfo(m_source).absoluteFilePath();
    QString error;
    m_file = AccessFile::open(m_source, &error);
    if (!m_file) {
        fail(error);
        return m_result;
    }
    m_result.report.format = m_file->format();
    if (!checkTables() || !checkOwner(askLogin) || !checkExistingStore())
        return m_result;
    const QString temporary = legacyImportTemporary(m_appDir);
    auto removeTemporary = [&] {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    };
    // A killed run may have left a half-written store and its journal, and neither may mix with
    // the new one.
    removeTemporary();
    const bool done = writeStore(temporary) && proveStore(temporary) && putInPlace(temporary);
    if (!done) {
        removeTemporary();
        return m_result;
    }
    m_result.ok = true;
    QByteArray text = m_result.report.lines().join(QLatin1Char('\n')).toUtf8();
    text.append('\n');
    // The store is in place: a report that cannot be written is said, not a failure.
    if (!writeFileAtomically(m_result.report.reportFile, text, true, &error))
        m_result.report.reportFile = QStringLiteral("（报告文件无法写入：%1）").arg(error);
    return m_result;
}

} // namespace

// Tables, photos, accounts and the kept file get their lines in every report; the other lines
// appear only when they have something to tell.
QStringList LegacyImportReport::lines() const
{
    QStringList lines;
    lines.append(QStringLiteral("旧数据库已转换：%1（%2）").arg(source, accessFormatName(format)));
    if (ownerByLogin)
        lines.append(QStringLiteral("数据库密码与本程序的设置不符，已由该数据库中具有用户管理权限的帐户确认转换。"));
    for (const LegacyTableReport &table : tables) {
        QString line =
            QStringLiteral("数据表 %1：读出 %2 行，写入 %3 行").arg(table.name).arg(table.read).arg(table.written);
        if (table.missingInFile)
            line += QStringLiteral("；文件中没有此表，已建空表");
        if (!table.defaultedColumns.isEmpty() && !table.missingInFile)
            line += QStringLiteral("；文件中没有的列取默认值：") + table.defaultedColumns.join(QStringLiteral("、"));
        if (!table.droppedColumns.isEmpty())
            line += QStringLiteral("；未知的列未转换：") + table.droppedColumns.join(QStringLiteral("、"));
        lines.append(line);
    }
    if (!droppedTables.isEmpty())
        lines.append(QStringLiteral("未知的数据表未转换：") + droppedTables.join(QStringLiteral("、")));
    lines.append(QStringLiteral("照片：找到 %1 张，缺少 %2 张").arg(photosFound).arg(photosMissing.size()));
    for (const QString &missing : photosMissing)
        lines.append(QStringLiteral("  缺少照片 ") + missing);
    lines.append(QStringLiteral("帐户：%1 个密码已转换为本程序的形式").arg(accountsConverted));
    if (!replacedStoreKeptAs.isEmpty())
        lines.append(QStringLiteral("原有的空数据库备份为：") + replacedStoreKeptAs);
    lines.append(QStringLiteral("原Access文件保留为：") + keptAs);
    return lines;
}

// Lies in the store's own folder, so the final rename stays within one directory.
QString legacyImportTemporary(const QString &appDir)
{
    return storeFilePath(appDir) + QStringLiteral(".import");
}

LegacyImportResult importLegacyStore(const QString &appDir, const QString &accessFile,
                                     const DeploymentSettings &settings, const LegacyLoginAsk &askLogin,
                                     const LegacyProgress &progress)
{
    return Conversion(appDir, accessFile, settings, progress).run(askLogin);
}
