#include "receive/PackageLoader.h"

#include "export/package/PackageProof.h"
#include "receive/CurrentSources.h"
#include "receive/PackageContents.h"
#include "receive/PackageLines.h"
#include "receive/PrefetchedContents.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"
#include "receive/TableParser.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <memory>
#include <thread>

#include <openssl/evp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kProgressEvery = 100000;
// The packages row of a load whose SHA-256 is still being taken: no committed row holds it,
// since the digest replaces it before the commit and loaders take their turns.
const QString kDigestPending = QStringLiteral("(pending)");
// Photos read ahead go in between the rows once they are this many bytes (or the last ones):
// their decryption then overlaps with the writing of the rows instead of coming after it.
constexpr qint64 kPhotoBatchBytes = qint64(16) << 20;
// Persons held in memory before they move to a temporary table (about 100 bytes each): however
// many persons a package names, the load's memory stays bounded.
constexpr qsizetype kHeldPersons = 200000;

// A rejected line waits in memory with its file's name until recordRejected(), because the table's
// own bulk rows are still open or just ending when it becomes known.
struct Rejected {
    QString fileName;
    RejectedLine line;
};

// The tally of one finished table, kept for its package_files row; a table that broke off gets
// none.
struct FileCount {
    const ReceivingTable *table = nullptr;
    qint64 rows = 0;
    qint64 rejected = 0;
};

// Photos are named "<category>_<identity number>.jpg" by the sender; both are null otherwise.
void photoPerson(const QString &name, QByteArray *idcard, QByteArray *category)
{
    // The category is the digits up to the first underscore and the identity number is all the
    // rest before ".jpg": "3_AB_1.jpg" gives "3" and "AB_1". The match is case-sensitive, so
    // "3_AB.JPG" yields two nulls, and the photo is stored without a person.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)_(.+)\\.jpg$"));
    const QRegularExpressionMatch match = pattern.match(name);
    *category = match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
    *idcard = match.hasMatch() ? match.captured(2).toUtf8() : QByteArray();
}

// This column comes first in every bulk table the load writes, which lets the writers set field 0
// once and change only the fields after it from row to row.
BulkColumn packageIdColumn()
{
    return {QStringLiteral("package_id"), BulkColumn::Form::Int64};
}

class Load {
public:
    Load(ReceivingTarget &target, const PackageInfo &info, PackageContents &contents, const LoadProgress &progress,
         const CommitCheck &check)
        : m_target(target)
        , m_info(info)
        , m_contents(contents)
        , m_progress(progress)
        , m_check(check)
    {
    }

    LoadOutcome run();

private:
    bool loadTable(const ReceivingTable &table, TableParser &parser);
    bool loadPersons();
    bool personsWaiting();
    bool spillPersons(qsizetype from);
    bool writePersons(const QString &table, QList<QByteArray> persons);
    bool photosWaiting();
    bool loadPhotos(qsizetype until);
    bool recordRejected();
    bool recordCounts();
    LoadOutcome failed(const QString &reason, LoadOutcome::Status status = LoadOutcome::Status::Failed);
    std::optional<bool> alreadyThere(const QString &sha256);
    void say(const QString &line)
    {
        if (m_progress)
            m_progress(line);
    }
    // A dry run reads what a load would write, and its progress says so.
    QString doneWord() const { return m_info.dryRun ? QStringLiteral("读取") : QStringLiteral("导入"); }

    ReceivingTarget &m_target;
    const PackageInfo &m_info;
    PackageContents &m_contents;
    const LoadProgress &m_progress;
    const CommitCheck &m_check;
    LoadOutcome m_outcome;
    // The id as decimal text, the form in which it goes into field 0 of the bulk rows.
    QByteArray m_packageId;
    QString m_sha256;
    // Filled by the parsers' threads while this thread writes, so it is used under its mutex as
    // long as a parser may be running.
    PersonKeys m_persons;
    bool m_spilled = false; // persons went to person_spill: all of them go there
    QStringList m_photos;
    qsizetype m_nextPhoto = 0;  // the first photo not loaded yet
    qsizetype m_readyUntil = 0; // photos from m_nextPhoto to here have been read ahead
    // The bytes of the photos between m_nextPhoto and m_readyUntil; photosWaiting() adds to it and
    // loadPhotos() sets it back to 0.
    qint64 m_readyBytes = 0;
    QList<Rejected> m_rejected;
    QList<FileCount> m_counts;
    // Set when the package itself is at fault. If it is still empty after a step returned false,
    // the database failed and the target's error is the reason.
    QString m_refusal;
};

// Returns a fresh outcome, so the counts and warnings gathered so far do not appear as if they had
// been kept.
LoadOutcome Load::failed(const QString &reason, LoadOutcome::Status status)
{
    m_target.rollback();
    LoadOutcome outcome;
    outcome.status = status;
    outcome.reason = reason;
    return outcome;
}

LoadOutcome Load::run()
{
    if (m_info.stamp.isEmpty()) {
        // Refused before a transaction begins: a rollback would only draw the server's warning.
        LoadOutcome outcome;
        outcome.status = LoadOutcome::Status::Refused;
        outcome.reason = packageNameProblem(m_info.fileName);
        return outcome;
    }
    // The receiving tables of a new database are made in the load's transaction: a load that
    // fails leaves none behind.
    if (!m_target.begin() || !m_target.makeSchema())
        return failed(m_target.lastError());
    auto there = [&] {
        m_target.rollback();
        LoadOutcome outcome;
        outcome.status = LoadOutcome::Status::AlreadyThere;
        return outcome;
    };
    m_sha256 = m_info.sha256;
    if (!m_sha256.isEmpty()) {
        const std::optional<bool> known = alreadyThere(m_sha256);
        if (!known)
            return failed(m_target.lastError());
        if (*known)
            return there();
    }

    const QString digest = m_sha256.isEmpty() ? kDigestPending : m_sha256;
    const QString loadedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (!m_target.exec(QStringLiteral("INSERT INTO packages (file_name, sha256, sender, stamp, loaded_at, row_count, "
                                      "rejected_count, photo_count) VALUES (?, ?, ?, ?, ?, 0, 0, 0)"),
                       {m_info.fileName, digest, m_info.sender, m_info.stamp, loadedAt}))
        return failed(m_target.lastError());
    const std::optional<QString> id =
        m_target.scalar(QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {digest});
    if (!id || id->isEmpty())
        return failed(m_target.lastError());
    m_packageId = id->toLatin1();

    const LoadEntries entries = loadEntries(m_contents.entryNames());
    m_photos = entries.photos;
    auto stopped = [&] {
        if (!m_refusal.isEmpty())
            return failed(m_refusal, LoadOutcome::Status::Refused);
        return failed(m_target.lastError());
    };
    // Each file is split on a thread of its own while this one writes the rows split before,
    // and the next file's splitting starts while this one's rows go in.
    auto parserFor = [&](qsizetype at) -> std::unique_ptr<TableParser> {
        if (at >= entries.tables.size())
            return nullptr;
        return std::make_unique<TableParser>(m_contents, entries.tables.at(at),
                                             *receivingTable(entries.tables.at(at).mid(5)), &m_persons);
    };
    std::unique_ptr<TableParser> current = parserFor(0);
    for (qsizetype at = 0; current; ++at) {
        std::unique_ptr<TableParser> ahead = parserFor(at + 1);
        if (!loadTable(*receivingTable(entries.tables.at(at).mid(5)), *current))
            return stopped();
        current = std::move(ahead);
    }
    if (!loadPhotos(m_photos.size()) || !loadPersons() || !recordRejected() ||
        (!m_info.dryRun && !refreshCurrentSources(m_target, m_packageId.toLongLong())))
        return stopped();
    if (m_outcome.photos > 0)
        say(QStringLiteral("PIC：%1 %2 张照片").arg(doneWord()).arg(m_outcome.photos));
    if (m_sha256.isEmpty()) {
        QString error;
        m_sha256 = m_info.digest ? m_info.digest(&error) : QString();
        if (m_sha256.isEmpty())
            return failed(error.isEmpty() ? QStringLiteral("数据包没有 SHA-256") : error, LoadOutcome::Status::Refused);
        const std::optional<bool> known = alreadyThere(m_sha256);
        if (!known)
            return failed(m_target.lastError());
        if (*known)
            return there();
    }
    if (!recordCounts())
        return stopped();
    if (m_check) {
        const QStringList problems = m_check();
        if (!problems.isEmpty()) {
            LoadOutcome outcome =
                failed(QStringLiteral("校验未通过：%1 个问题").arg(problems.size()), LoadOutcome::Status::Refused);
            outcome.problems = problems;
            return outcome;
        }
    }
    if (m_info.dryRun) {
        const std::optional<QMap<QString, CategoryPreview>> preview = previewLoad(m_target, m_packageId.toLongLong());
        if (!preview)
            return failed(m_target.lastError());
        m_target.rollback();
        m_outcome.preview = *preview;
        m_outcome.status = LoadOutcome::Status::DryRun;
        return m_outcome;
    }
    if (!m_target.commit())
        return failed(m_target.lastError());
    m_outcome.status = LoadOutcome::Status::Loaded;
    return m_outcome;
}

bool Load::loadTable(const ReceivingTable &table, TableParser &parser)
{
    QList<BulkColumn> columns{packageIdColumn()};
    for (const QString &column : table.columns)
        columns.append({column});
    if (!m_target.startRows(table.name, columns))
        return false;
    FileCount count;
    count.table = &table;
    const qsizetype width = table.columns.size();
    QList<CsvField> fields(width + 1);
    fields[0] = CsvField{m_packageId, false};

    RowBatch batch;
    while (parser.next(&batch)) {
        if ((photosWaiting() || personsWaiting()) &&
            (!m_target.endRows() || !loadPhotos(m_readyUntil) || !spillPersons(kHeldPersons) ||
             !m_target.startRows(table.name, columns))) {
            parser.abandon();
            return false;
        }
        for (qint64 row = 0; row < batch.rows; ++row) {
            std::copy_n(batch.fields.cbegin() + row * width, width, fields.begin() + 1);
            if (!m_target.row(fields)) {
                parser.abandon();
                return false;
            }
            if (++count.rows % kProgressEvery == 0)
                say(QStringLiteral("%1：%2 行").arg(table.fileName).arg(count.rows));
        }
    }
    if (!parser.problem().isEmpty()) {
        m_refusal = parser.problem();
        return false;
    }
    if (!m_target.endRows())
        return false;
    for (const RejectedLine &line : parser.rejected()) {
        ++count.rejected;
        m_outcome.warnings.append(
            QStringLiteral("%1 第 %2 行存入 rejected_lines：%3").arg(table.fileName).arg(line.lineNo).arg(line.reason));
        if (!line.idcard.isEmpty() && !line.category.isEmpty()) {
            m_outcome.rejectedPersons.append({QString::fromUtf8(line.idcard), QString::fromUtf8(line.category),
                                              table.fileName, line.lineNo});
        }
        m_rejected.append({table.fileName, line});
    }
    say(QStringLiteral("%1：%2 %3 行%4")
            .arg(table.fileName, doneWord())
            .arg(count.rows)
            .arg(count.rejected ? QStringLiteral("，%1 行存入 rejected_lines").arg(count.rejected) : QString()));
    m_outcome.rows += count.rows;
    m_outcome.rejected += count.rejected;
    m_counts.append(count);
    return true;
}

// The lock is needed because the parser reading ahead may be adding persons at this moment.
bool Load::personsWaiting()
{
    const std::lock_guard<std::mutex> lock(m_persons.mutex);
    return m_persons.keys.size() >= kHeldPersons;
}

// Moves the persons held to person_spill once there are from of them, between bulk rows.
bool Load::spillPersons(qsizetype from)
{
    // The keys are copied out and cleared under the lock, and written after it is released, so the
    // parsers do not wait for the database. Called with 0, this spills whatever is left, even
    // nothing.
    QList<QByteArray> persons;
    {
        const std::lock_guard<std::mutex> lock(m_persons.mutex);
        if (m_persons.keys.size() < from)
            return true;
        persons = m_persons.keys.values();
        m_persons.keys.clear();
    }
    // On a connection that has loaded before, the temporary table can still exist where it is not
    // dropped at commit. It is therefore created only if missing and emptied before its first use
    // in this load.
    if (!m_spilled) {
        const QString create =
            m_target.dialect() == SqlDialect::Postgres
                ? QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS person_spill (package_id BIGINT, idcard TEXT, "
                                 "betosys TEXT) ON COMMIT DROP")
                : QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS person_spill (package_id BIGINT, idcard TEXT, "
                                 "betosys TEXT)");
        if (!m_target.exec(create) || !m_target.exec(QStringLiteral("DELETE FROM person_spill")))
            return false;
        m_spilled = true;
    }
    return writePersons(QStringLiteral("person_spill"), persons);
}

// Serves both person_spill and package_persons, which share these three columns. Each key is split
// at its first 0x1f: "A1", 0x1f, "3" is cut at 2 and gives the identity number "A1" and the
// category "3". The list is taken by value because it is sorted here.
bool Load::writePersons(const QString &table, QList<QByteArray> persons)
{
    if (!m_target.startRows(table, {packageIdColumn(), {QStringLiteral("idcard")}, {QStringLiteral("betosys")}}))
        return false;
    // In key order the server adds them to its indexes at their right-hand end.
    std::sort(persons.begin(), persons.end());
    QList<CsvField> fields(3);
    fields[0] = CsvField{m_packageId, false};
    for (const QByteArray &person : std::as_const(persons)) {
        const qsizetype cut = person.indexOf('\x1f');
        fields[1] = CsvField{QByteArrayView(person).first(cut), false};
        fields[2] = CsvField{QByteArrayView(person).sliced(cut + 1), false};
        if (!m_target.row(fields))
            return false;
    }
    return m_target.endRows();
}

// Without a spill the persons go straight to package_persons; run() has let go of all parsers by
// now, so no lock is taken. After a spill, DISTINCT is needed: a person named again after the keys
// were cleared has been spilled twice.
bool Load::loadPersons()
{
    if (!m_spilled)
        return writePersons(QStringLiteral("package_persons"), m_persons.keys.values());
    return spillPersons(0) &&
           m_target.exec(QStringLiteral("INSERT INTO package_persons (package_id, idcard, betosys) SELECT DISTINCT "
                                        "package_id, idcard, betosys FROM person_spill")) &&
           m_target.exec(QStringLiteral("DELETE FROM person_spill"));
}

// The rejected lines, and the persons they name, go in as bulk rows like the tables.
bool Load::recordRejected()
{
    // Rejected persons come only from rejected lines, so with no lines there is nothing to write
    // in either table.
    if (m_rejected.isEmpty())
        return true;
    if (!m_target.startRows(QStringLiteral("rejected_lines"), {packageIdColumn(),
                                                               {QStringLiteral("file_name")},
                                                               {QStringLiteral("line_no"), BulkColumn::Form::Int32},
                                                               {QStringLiteral("reason")},
                                                               {QStringLiteral("line"), BulkColumn::Form::Bytes}}))
        return false;
    QList<CsvField> fields(5);
    fields[0] = CsvField{m_packageId, false};
    for (const Rejected &rejected : std::as_const(m_rejected)) {
        const QByteArray fileName = rejected.fileName.toUtf8();
        const QByteArray lineNo = QByteArray::number(rejected.line.lineNo);
        const QByteArray reason = rejected.line.reason.toUtf8();
        fields[1] = CsvField{fileName, false};
        fields[2] = CsvField{lineNo, false};
        fields[3] = CsvField{reason, false};
        fields[4] = CsvField{rejected.line.line, false};
        if (!m_target.row(fields))
            return false;
    }
    if (!m_target.endRows())
        return false;
    if (m_outcome.rejectedPersons.isEmpty())
        return true;
    if (!m_target.startRows(QStringLiteral("rejected_persons"), {packageIdColumn(),
                                                                 {QStringLiteral("file_name")},
                                                                 {QStringLiteral("idcard")},
                                                                 {QStringLiteral("betosys")},
                                                                 {QStringLiteral("line_no"), BulkColumn::Form::Int32}}))
        return false;
    // The five fields are used again, field 0 still holding the package id. The order differs from
    // rejected_lines: here the line number comes last.
    for (const RejectedPerson &person : std::as_const(m_outcome.rejectedPersons)) {
        const QByteArray fileName = person.fileName.toUtf8();
        const QByteArray idcard = person.idcard.toUtf8();
        const QByteArray category = person.category.toUtf8();
        const QByteArray lineNo = QByteArray::number(person.lineNo);
        fields[1] = CsvField{fileName, false};
        fields[2] = CsvField{idcard, false};
        fields[3] = CsvField{category, false};
        fields[4] = CsvField{lineNo, false};
        if (!m_target.row(fields))
            return false;
    }
    return m_target.endRows();
}

// Whether enough photos have been read ahead to be loaded now, between the rows of a table.
bool Load::photosWaiting()
{
    // Scanning goes on where the last call stopped, so no photo's bytes are counted twice, and it
    // ends at the first photo not read ahead, since photos are loaded in order. With photos of 6
    // MB the sum goes 6, 12, 18 and three are ready. Fewer bytes are enough when they reach the
    // last photo.
    m_readyUntil = std::max(m_readyUntil, m_nextPhoto);
    for (; m_readyUntil < m_photos.size() && m_readyBytes < kPhotoBatchBytes; ++m_readyUntil) {
        const qint64 bytes = m_contents.readAhead(m_photos.at(m_readyUntil));
        if (bytes < 0)
            break;
        m_readyBytes += bytes;
    }
    return m_readyUntil > m_nextPhoto && (m_readyBytes >= kPhotoBatchBytes || m_readyUntil == m_photos.size());
}

// The photos up to until go in as bulk rows as well: a statement and a round trip for each
// would keep the server waiting longer than storing them takes.
bool Load::loadPhotos(qsizetype until)
{
    // Nothing to load, so no empty bulk statement is started.
    if (until <= m_nextPhoto)
        return true;
    if (!m_target.startRows(QStringLiteral("photos"),
                            {packageIdColumn(),
                             {QStringLiteral("name")},
                             {QStringLiteral("idcard")},
                             {QStringLiteral("betosys")},
                             {QStringLiteral("size"), BulkColumn::Form::Int32},
                             {QStringLiteral("data"), BulkColumn::Form::Bytes}}))
        return false;
    QList<CsvField> fields(6);
    fields[0] = CsvField{m_packageId, false};
    QByteArray data;
    for (; m_nextPhoto < until; ++m_nextPhoto) {
        const QString &entry = m_photos.at(m_nextPhoto);
        // Emptied by resize rather than clear, so that the memory of the previous photo can be
        // used again.
        data.resize(0);
        QString readError;
        QString tooLarge;
        // The size is tested before a piece is appended, so data never grows beyond the limit,
        // whatever size the package claims. A photo not read ahead yet is waited for here.
        if (!m_contents.read(
                entry,
                [&](QByteArrayView chunk) {
                    tooLarge = photoSizeProblem(entry, data.size() + chunk.size());
                    if (tooLarge.isEmpty())
                        data.append(chunk.data(), chunk.size());
                    return tooLarge.isEmpty();
                },
                &readError)) {
            // read() returns false both when the sink stopped it and when the entry cannot be
            // read; tooLarge tells which, and either refuses the package.
            m_refusal = !tooLarge.isEmpty() ? tooLarge : QStringLiteral("%1：%2").arg(entry, readError);
            return false;
        }
        // Cuts off "PIC/", 4 characters; the name is stored, and matched for its person, without
        // the folder.
        const QByteArray name = entry.mid(4).toUtf8();
        QByteArray idcard;
        QByteArray category;
        photoPerson(entry.mid(4), &idcard, &category);
        const QByteArray size = QByteArray::number(data.size());
        fields[1] = CsvField{name, false};
        fields[2] = CsvField{idcard, idcard.isNull()};
        fields[3] = CsvField{category, category.isNull()};
        fields[4] = CsvField{size, false};
        fields[5] = CsvField{data, false};
        if (!m_target.row(fields))
            return false;
        ++m_outcome.photos;
    }
    m_readyBytes = 0;
    return m_target.endRows();
}

// Writes one package_files row per table, then fills in the packages row that was inserted with
// zero counts. This is also where the pending mark gives way to the real digest, so it must run
// before the commit.
bool Load::recordCounts()
{
    const QString id = QString::fromLatin1(m_packageId);
    for (const FileCount &count : std::as_const(m_counts)) {
        if (!m_target.exec(QStringLiteral("INSERT INTO package_files (package_id, file_name, title, row_count, "
                                          "rejected_count) VALUES (?, ?, ?, ?, ?)"),
                           {id, count.table->fileName, count.table->title, count.rows, count.rejected}))
            return false;
    }
    return m_target.exec(QStringLiteral("UPDATE packages SET sha256 = ?, row_count = ?, rejected_count = ?, "
                                        "photo_count = ? WHERE id = ?"),
                         {m_sha256, m_outcome.rows, m_outcome.rejected, m_outcome.photos, id});
}

// Whether a package with this SHA-256 has been loaded before; std::nullopt when the database failed.
std::optional<bool> Load::alreadyThere(const QString &sha256)
{
    const std::optional<QString> id = m_target.scalar(QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {sha256});
    if (!id)
        return std::nullopt;
    return !id->isNull();
}

// Returns 64 lower-case hex digits, or an empty text with *error set. The file is read in blocks
// of 4 MiB, so its size does not matter for memory.
QString fileSha256(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据包：%1").arg(file.errorString());
        return {};
    }
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    QByteArray buffer(qsizetype(4) << 20, Qt::Uninitialized);
    while (ok) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // 0 is the end of the file and a negative number a failed read; only the first leaves ok
        // true, so a part of the file never passes for its digest.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(ctx, buffer.constData(), size_t(n)) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        *error = QStringLiteral("无法读取数据包：%1").arg(file.errorString());
        return {};
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// A thread joined at the latest when this goes out of scope, earlier by calling it.
struct Joined {
    // Destroying a std::thread that is still joinable ends the program, so each early return
    // relies on this. It must be declared after the thread, and the thread after the variables it
    // writes, because destruction runs in reverse. Calling it twice does no harm.
    std::thread &thread;
    void operator()()
    {
        if (thread.joinable())
            thread.join();
    }
    ~Joined() { (*this)(); }
};

LoadOutcome refusedOutcome(const QString &reason, const QStringList &problems = {})
{
    LoadOutcome outcome;
    outcome.status = LoadOutcome::Status::Refused;
    outcome.reason = reason;
    outcome.problems = problems;
    return outcome;
}

} // namespace

// Takes the last run of exactly 14 digits that is a real date and time, or returns an empty text.
// In "a_20240131120000_20241301000000" the second run has month 13, so the first one stays. The
// guards on both sides keep 14 digits from being cut out of a longer number.
QString packageStamp(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("(?<![0-9])[0-9]{14}(?![0-9])"));
    QString stamp;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(fileName); it.hasNext();) {
        const QString digits = it.next().captured(0);
        if (QDateTime::fromString(digits, QStringLiteral("yyyyMMddHHmmss")).isValid())
            stamp = digits;
    }
    return stamp;
}

QString packageNameProblem(const QString &fileName)
{
    if (!packageStamp(fileName).isEmpty())
        return {};
    return QStringLiteral("文件名 %1 中没有导出时间（14 位数字 YYYYMMDDHHMMSS），无法确定数据包的先后").arg(fileName);
}

// Tables come in the order of receivingTables(), whatever their order in the package; photos keep
// the package's order. The bare folder entry "PIC/" is skipped, and so is every entry that is
// neither a table nor under PIC.
LoadEntries loadEntries(const QStringList &entryNames)
{
    LoadEntries entries;
    for (const ReceivingTable &table : receivingTables()) {
        const QString entry = QStringLiteral("DATA/") + table.fileName;
        if (entryNames.contains(entry))
            entries.tables << entry;
    }
    for (const QString &entry : entryNames) {
        if (entry.startsWith(QLatin1String("PIC/")) && !entry.endsWith(QLatin1Char('/')))
            entries.photos << entry;
    }
    return entries;
}

LoadOutcome loadPackageContents(ReceivingTarget &target, const PackageInfo &info, PackageContents &contents,
                                const LoadProgress &progress, const CommitCheck &check)
{
    return Load(target, info, contents, progress, check).run();
}

LoadOutcome loadPackage(ReceivingTarget &target, const QString &hePath, const QByteArray &key, const QString &sender,
                        const LoadProgress &progress, bool dryRun)
{
    PackageInfo info;
    info.fileName = QFileInfo(hePath).fileName();
    info.sender = sender;
    info.dryRun = dryRun;
    info.stamp = packageStamp(info.fileName);
    // The loading thread is what the load waits for: the proof and the readers share the other
    // cores. Three readers keep the writing busy; more only hold more buffers.
    const int threads = std::clamp((QThread::idealThreadCount() - 1) / 2, 1, 3);
    // The photos have the first readers: they are most of the bytes, and the tables' readers
    // soon wait for the writing anyway.
    const auto plan = [](const QStringList &names) {
        const LoadEntries entries = loadEntries(names);
        return QList<QStringList>{entries.photos, entries.tables};
    };

    // The package is opened and read ahead while its SHA-256 is taken.
    QString digest;
    QString digestError;
    std::thread digestThread([&] {
        pthread_setname_np(pthread_self(), "xxcj-sha256");
        digest = fileSha256(hePath, &digestError);
    });
    Joined digestJoined{digestThread};
    QString error;
    std::unique_ptr<PrefetchedContents> contents = PrefetchedContents::open(hePath, key, plan, threads, &error);
    if (!contents) {
        digestJoined();
        if (digest.isEmpty())
            return refusedOutcome(digestError);
    }

    // A package of this name was loaded before: most likely this one again, which its SHA-256
    // tells before anything is proven or written. Otherwise the load need not wait for it.
    const std::optional<QString> sameName =
        target.scalar(QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), {info.fileName});
    if (!sameName || !sameName->isNull()) {
        digestJoined();
        if (digest.isEmpty())
            return refusedOutcome(digestError);
        info.sha256 = digest;
        // Known already: neither proof nor load is needed (the load checks again in its transaction).
        const std::optional<QString> known =
            target.scalar(QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {info.sha256});
        if (known && !known->isEmpty()) {
            LoadOutcome outcome;
            outcome.status = LoadOutcome::Status::AlreadyThere;
            return outcome;
        }
    } else {
        info.digest = [&](QString *why) {
            digestJoined();
            *why = digestError;
            return digest;
        };
    }

    PackageReport report;
    std::thread proof([&] {
        pthread_setname_np(pthread_self(), "xxcj-proof");
        // The proof's threads (they inherit this) yield to the writing and to a server on this machine.
        setpriority(PRIO_PROCESS, pid_t(gettid()), 10);
        PackageProofOptions options;
        options.threads = threads;
        report = provePackage(hePath, key, options);
    });
    Joined proofJoined{proof};

    LoadOutcome outcome;
    if (contents) {
        outcome = loadPackageContents(target, info, *contents, progress, [&] {
            if (progress)
                progress(QStringLiteral("等待校验结果"));
            proofJoined();
            return report.problems;
        });
    }
    proofJoined();
    // The proof names what is wrong with a bad package better than a read that broke off.
    if (!report.ok() && outcome.status != LoadOutcome::Status::Loaded && outcome.status != LoadOutcome::Status::DryRun)
        return refusedOutcome(QStringLiteral("校验未通过：%1 个问题").arg(report.problems.size()), report.problems);
    if (!contents)
        return refusedOutcome(error);
    return outcome;
}
