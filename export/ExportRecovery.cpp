/*
 * Tracks an export in the database alone, through the TableName of chgrecord rows and one config
 * row, so a later run can pick up where a dead one stopped. takeChangeRecords sets the mark and
 * recordPackage adds the config row; completePackage then deletes both, or undoPackage turns the
 * marks back. finishInterruptedExport chooses between those two by reading the record and proving
 * the package file, and clears the export folder last.
 */
#include "export/ExportRecovery.h"

#include "export/PacedWrites.h"
#include "export/package/PackageProof.h"
#include "shell/ActivityLog.h"
#include "shell/AppContext.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>

namespace exportrecovery {

namespace {

const QString ChangeTable = QStringLiteral("RYXX");
// The key of the config row is stored data: with another text here, a record already written would
// not be found.
const QString RecordName = QStringLiteral("导出中的数据包");

bool deleteRecord(Store &store)
{
    return store.ExecSql(QStringLiteral("delete from config where ConfigName=?"), {RecordName});
}

} // namespace

QString pendingChangeMark()
{
    return QStringLiteral("RYXX_EXPORTING");
}

bool takeChangeRecords(Store &store, const QList<qint64> &persons)
{
    // Persons per statement: well under the engine's limit of bound values.
    constexpr qsizetype perStatement = 500;
    // Rounds up: 1001 persons give (1001 + 499) / 500 = 3 statements, the last with one person,
    // and an empty list gives 0.
    const qsizetype statements = (persons.size() + perStatement - 1) / perStatement;
    return writePaced(store, statements, [&](qsizetype at) {
        const QList<qint64> part = persons.mid(at * perStatement, perStatement);
        QVariantList values{pendingChangeMark()};
        values.reserve(part.size() + 1);
        for (qint64 ryid : part)
            values.append(ryid);
        return store.ExecSql(QStringLiteral("update chgrecord set TableName=? where KeyV in (") +
                                 QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                 QLatin1Char(')'),
                             values);
    });
}

bool undoPackage(Store &store)
{
    Transaction tx(store);
    // The delete must come first. A person with both a marked and a fresh row loses the marked one
    // and keeps the fresh one; a person with only a marked row gets it renamed. Renaming first
    // would leave the former with two equal rows. The commit is reached only when all three
    // statements succeed.
    const bool ok = store.ExecSql(QStringLiteral("delete from chgrecord where TableName=? and KeyV in "
                                                 "(select KeyV from chgrecord where TableName=?)"),
                                  {pendingChangeMark(), ChangeTable}) &&
                    store.ExecSql(QStringLiteral("update chgrecord set TableName=? where TableName=?"),
                                  {ChangeTable, pendingChangeMark()}) &&
                    deleteRecord(store);
    return ok && tx.commit();
}

bool completePackage(Store &store)
{
    Transaction tx(store);
    // Deletes by mark, not by person, so a fresh "RYXX" row from a save during the export stays
    // for a later one.
    const bool ok = store.ExecSql(QStringLiteral("delete from chgrecord where TableName=?"), {pendingChangeMark()}) &&
                    deleteRecord(store);
    return ok && tx.commit();
}

bool recordPackage(Store &store, const QString &packagePath, const PackageManifest &contents)
{
    QJsonObject record;
    record.insert(QStringLiteral("package"), packagePath);
    record.insert(QStringLiteral("contents"), contents.toStoredText());
    Transaction tx(store);
    // Deleting any earlier record first, in the same transaction, keeps recordedPackage from
    // finding two rows under one name.
    const bool ok =
        deleteRecord(store) &&
        store.ExecSql(QStringLiteral("insert into config (ConfigName, ConfigValue) values (?, ?)"),
                      {RecordName, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))});
    return ok && tx.commit();
}

std::optional<RecordedPackage> recordedPackage(Store &store)
{
    if (!store.SqlExists(QStringLiteral("select 1 from config where ConfigName=?"), {RecordName}))
        return std::nullopt;
    // Text that is not JSON parses to an empty object, so a damaged record still comes back as a
    // record, with an empty path, and the caller can tell it from no record at all.
    const QJsonObject record =
        QJsonDocument::fromJson(
            store.SqlScalar(QStringLiteral("select ConfigValue from config where ConfigName=?"), {RecordName}).toUtf8())
            .object();
    RecordedPackage recorded;
    recorded.packagePath = record.value(QStringLiteral("package")).toString();
    if (auto contents = PackageManifest::fromStoredText(record.value(QStringLiteral("contents")).toString()))
        recorded.contents = std::make_unique<PackageManifest>(std::move(*contents));
    return recorded;
}

QStringList removeLeftovers(const QString &exportDir)
{
    // A file name that ends in .he fits none of these patterns and stays.
    static const QRegularExpression folder(QStringLiteral("^\\d{14}$"));
    static const QRegularExpression archive(QStringLiteral("^\\d{14}\\.zip$"));
    // The encryption's temporary package, and the one an older build wrote beside it.
    static const QRegularExpression temporary(QStringLiteral("^\\.?\\d{14}\\.he\\.[A-Za-z0-9]{6}$"));
    QStringList removed;
    // QDir takes an empty path as the current directory, which must not be searched.
    if (exportDir.isEmpty())
        return removed;
    const QDir dir(exportDir);
    // Hidden is needed for temporary names that start with a dot; NoSymLinks keeps links from
    // being followed into a folder deletion.
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString name = entry.fileName();
        if (entry.isDir() && folder.match(name).hasMatch()) {
            DeleteFolderTree(entry.filePath());
        } else if (entry.isFile() && (archive.match(name).hasMatch() || temporary.match(name).hasMatch())) {
            QFile::remove(entry.filePath());
        } else {
            continue;
        }
        // An entry that could not be deleted is not reported, and the next call tries it again.
        if (!QFileInfo::exists(entry.filePath()))
            removed << name;
    }
    return removed;
}

std::unique_ptr<QLockFile> takeExportLock(const Store &store)
{
    auto lock = std::make_unique<QLockFile>(store.path() + QStringLiteral(".export-lock"));
    // Only a holder that is no longer running leaves a stale lock: an export may take long.
    lock->setStaleLockTime(0);
    // Returns at once instead of waiting. A lock file that cannot be created also gives nullptr.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

void finishInterruptedExport(AppContext &ctx, bool lockHeld)
{
    Store &store = *ctx.store;
    std::unique_ptr<QLockFile> lock;
    // A second QLockFile on the same path fails even within one process, so a caller that holds
    // the lock must say so or nothing would be done here. A lock taken here lasts until the
    // function returns.
    if (!lockHeld) {
        lock = takeExportLock(store);
        if (!lock)
            return;
    }

    if (std::optional<RecordedPackage> recorded = recordedPackage(store)) {
        const QString path = recorded->packagePath;
        QString reason = QStringLiteral("导出记录无法读取");
        if (recorded->contents && !path.isEmpty() && QFileInfo(path).isFile()) {
            PackageProofOptions options;
            options.expected = recorded->contents.get();
            options.threads = QThread::idealThreadCount();
            const PackageReport report = provePackage(path, ctx.deployment.PackageKey.toUtf8(), options);
            // value(0) of an empty list is an empty string, so an empty reason means the package
            // is proven.
            reason = report.problems.value(0);
        } else if (recorded->contents) {
            reason = QStringLiteral("加密未完成");
        }
        if (reason.isEmpty() && completePackage(store)) {
            LogToPane(ctx, QStringLiteral("上次导出的数据包已完成：") + path);
        } else if (reason.isEmpty()) {
            // The package is good, so it is kept and not undone: undoing would export the same
            // changes again.
            LogToPane(ctx, QStringLiteral("上次导出的数据包已完成，但更新记录未能清除：") + store.lastError());
        } else {
            if (!path.isEmpty() && QFile::exists(path)) {
                // The file goes before undoPackage drops the record. If the program dies between
                // the two, the next call still finds the record, sees no file and undoes the
                // marks.
                QFile::remove(path);
                LogToPane(ctx, QStringLiteral("上次导出的数据包未通过校验，已删除：%1（%2）").arg(path, reason));
            } else {
                LogToPane(ctx, QStringLiteral("上次导出未完成（%1），数据将在下次导出时重新导出").arg(reason));
            }
            undoPackage(store);
        }
    } else if (store.SqlExists(QStringLiteral("select 1 from chgrecord where TableName=?"), {pendingChangeMark()})) {
        // Marks without a record come from an export cut off after it began taking change records
        // but before recordPackage.
        undoPackage(store);
    }

    const QStringList removed = removeLeftovers(ctx.ExportDir);
    if (!removed.isEmpty())
        LogToPane(ctx, QStringLiteral("已清除中断的导出留下的文件：") + removed.join(QStringLiteral("、")));
}

} // namespace exportrecovery
