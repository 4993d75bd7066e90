#include "receive/PackageLoader.h"

#include "export/package/PackageProof.h"
#include "export/package/PackageReader.h"
#include "receive/CsvLineReader.h"
#include "receive/PackageContents.h"
#include "receive/ReceivingTables.h"
#include "receive/ReceivingTarget.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <memory>

namespace {

constexpr qint64 kProgressEvery = 100000;

struct Rejected {
    QString fileName;
    qint64 lineNo = 0;
    QString reason;
    QByteArray line;
};

struct FileCount {
    const ReceivingTable *table = nullptr;
    qint64 rows = 0;
    qint64 rejected = 0;
};

// Photos are named "<category>_<identity number>.jpg" by the sender.
void photoPerson(const QString &name, QVariant *idcard, QVariant *category)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)_(.+)\\.jpg$"));
    const QRegularExpressionMatch match = pattern.match(name);
    *category = match.hasMatch() ? QVariant(match.captured(1)) : QVariant();
    *idcard = match.hasMatch() ? QVariant(match.captured(2)) : QVariant();
}

class Load {
public:
    Load(ReceivingTarget &target, const PackageInfo &info, PackageContents &contents, const LoadProgress &progress)
        : m_target(target)
        , m_info(info)
        , m_contents(contents)
        , m_progress(progress)
    {
    }

    LoadOutcome run();

private:
    bool loadTable(const ReceivingTable &table, const QString &entry);
    bool loadPersons();
    bool loadPhotos(const QStringList &entries);
    bool recordRejected();
    bool recordCounts();
    LoadOutcome failed(const QString &reason, LoadOutcome::Status status = LoadOutcome::Status::Failed);
    void say(const QString &line)
    {
        if (m_progress)
            m_progress(line);
    }

    ReceivingTarget &m_target;
    const PackageInfo &m_info;
    PackageContents &m_contents;
    const LoadProgress &m_progress;
    LoadOutcome m_outcome;
    QByteArray m_packageId;
    QSet<QByteArray> m_persons; // identity number + '\x1f' + category code
    QList<Rejected> m_rejected;
    QList<FileCount> m_counts;
    QString m_refusal;
};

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
    if (m_info.stamp.isEmpty())
        return failed(QStringLiteral("文件名中没有导出时间 YYYYMMDDHHMMSS"), LoadOutcome::Status::Refused);
    if (!m_target.begin())
        return failed(m_target.lastError());
    const std::optional<QString> existing =
        m_target.scalar(QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {m_info.sha256});
    if (!existing)
        return failed(m_target.lastError());
    if (!existing->isNull()) {
        m_target.rollback();
        LoadOutcome outcome;
        outcome.status = LoadOutcome::Status::AlreadyThere;
        return outcome;
    }

    const QString loadedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (!m_target.exec(QStringLiteral("INSERT INTO packages (file_name, sha256, sender, stamp, loaded_at, row_count, "
                                      "rejected_count, photo_count) VALUES (?, ?, ?, ?, ?, 0, 0, 0)"),
                       {m_info.fileName, m_info.sha256, m_info.sender, m_info.stamp, loadedAt}))
        return failed(m_target.lastError());
    const std::optional<QString> id =
        m_target.scalar(QStringLiteral("SELECT id FROM packages WHERE sha256 = ?"), {m_info.sha256});
    if (!id || id->isEmpty())
        return failed(m_target.lastError());
    m_packageId = id->toLatin1();

    const QStringList entries = m_contents.entryNames();
    for (const ReceivingTable &table : receivingTables()) {
        const QString entry = QStringLiteral("DATA/") + table.fileName;
        if (!entries.contains(entry))
            continue;
        if (!loadTable(table, entry)) {
            if (!m_refusal.isEmpty())
                return failed(m_refusal, LoadOutcome::Status::Refused);
            return failed(m_target.lastError());
        }
    }
    if (!loadPersons() || !recordRejected() || !loadPhotos(entries) || !recordCounts())
        return failed(m_refusal.isEmpty() ? m_target.lastError() : m_refusal,
                      m_refusal.isEmpty() ? LoadOutcome::Status::Failed : LoadOutcome::Status::Refused);
    if (!m_target.commit())
        return failed(m_target.lastError());
    m_outcome.status = LoadOutcome::Status::Loaded;
    return m_outcome;
}

bool Load::loadTable(const ReceivingTable &table, const QString &entry)
{
    QStringList columns{QStringLiteral("package_id")};
    columns << table.columns;
    if (!m_target.startRows(table.name, columns))
        return false;
    const QByteArray header = table.header.toUtf8();
    FileCount count;
    count.table = &table;
    QList<CsvField> fields;
    fields.reserve(columns.size());
    bool targetFailed = false;

    CsvLineReader reader([&](qint64 number, QByteArrayView line) {
        if (number == 1) {
            if (line != header) {
                m_refusal = QStringLiteral("%1：表头与文件集不符").arg(table.fileName);
                return false;
            }
            return true;
        }
        const CsvSplit split = splitCsvLine(line, table.forms);
        if (split.status != CsvSplit::Status::Ok) {
            ++count.rejected;
            m_rejected.append({table.fileName, number, split.reason, line.toByteArray()});
            m_outcome.warnings.append(QStringLiteral("%1 第 %2 行存入 rejected_lines：%3")
                                          .arg(table.fileName)
                                          .arg(number)
                                          .arg(split.reason));
            return true;
        }
        fields.clear();
        fields.append(CsvField{m_packageId, false});
        fields.append(split.fields);
        if (!m_target.row(fields)) {
            targetFailed = true;
            return false;
        }
        const CsvField &idcard = split.fields.at(table.idcardColumn);
        const CsvField &category = split.fields.at(table.categoryColumn);
        if (!idcard.isNull && !category.isNull)
            m_persons.insert(idcard.value.toByteArray() + '\x1f' + category.value.toByteArray());
        if (++count.rows % kProgressEvery == 0)
            say(QStringLiteral("%1：%2 行").arg(table.fileName).arg(count.rows));
        return true;
    });

    QString readError;
    const bool read = m_contents.read(entry, [&](QByteArrayView chunk) { return reader.feed(chunk); }, &readError) &&
                      reader.finish();
    if (!read) {
        if (!readError.isEmpty())
            m_refusal = QStringLiteral("%1：%2").arg(table.fileName, readError);
        else if (!targetFailed && m_refusal.isEmpty())
            m_refusal = QStringLiteral("%1：无法读取").arg(table.fileName);
        if (targetFailed)
            m_refusal.clear();
        return false;
    }
    if (!m_target.endRows())
        return false;
    say(QStringLiteral("%1：导入 %2 行%3")
            .arg(table.fileName)
            .arg(count.rows)
            .arg(count.rejected ? QStringLiteral("，%1 行存入 rejected_lines").arg(count.rejected) : QString()));
    m_outcome.rows += count.rows;
    m_outcome.rejected += count.rejected;
    m_counts.append(count);
    return true;
}

bool Load::loadPersons()
{
    if (!m_target.startRows(QStringLiteral("package_persons"),
                            {QStringLiteral("package_id"), QStringLiteral("idcard"), QStringLiteral("betosys")}))
        return false;
    QList<CsvField> fields(3);
    fields[0] = CsvField{m_packageId, false};
    for (const QByteArray &person : std::as_const(m_persons)) {
        const qsizetype cut = person.indexOf('\x1f');
        fields[1] = CsvField{QByteArrayView(person).first(cut), false};
        fields[2] = CsvField{QByteArrayView(person).sliced(cut + 1), false};
        if (!m_target.row(fields))
            return false;
    }
    return m_target.endRows();
}

bool Load::recordRejected()
{
    for (const Rejected &line : std::as_const(m_rejected)) {
        if (!m_target.exec(QStringLiteral("INSERT INTO rejected_lines (package_id, file_name, line_no, reason, line) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(m_packageId), line.fileName, line.lineNo, line.reason, line.line}))
            return false;
    }
    return true;
}

bool Load::loadPhotos(const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (!entry.startsWith(QLatin1String("PIC/")) || entry.endsWith(QLatin1Char('/')))
            continue;
        const QString name = entry.mid(4);
        QByteArray data;
        QString readError;
        if (!m_contents.read(
                entry,
                [&](QByteArrayView chunk) {
                    data.append(chunk.data(), chunk.size());
                    return true;
                },
                &readError)) {
            m_refusal = QStringLiteral("%1：%2").arg(entry, readError);
            return false;
        }
        QVariant idcard;
        QVariant category;
        photoPerson(name, &idcard, &category);
        if (!m_target.exec(QStringLiteral("INSERT INTO photos (package_id, name, idcard, betosys, size, data) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {QString::fromLatin1(m_packageId), name, idcard, category, qint64(data.size()), data}))
            return false;
        ++m_outcome.photos;
    }
    if (m_outcome.photos > 0)
        say(QStringLiteral("PIC：导入 %1 张照片").arg(m_outcome.photos));
    return true;
}

bool Load::recordCounts()
{
    const QString id = QString::fromLatin1(m_packageId);
    for (const FileCount &count : std::as_const(m_counts)) {
        if (!m_target.exec(QStringLiteral("INSERT INTO package_files (package_id, file_name, title, row_count, "
                                          "rejected_count) VALUES (?, ?, ?, ?, ?)"),
                           {id, count.table->fileName, count.table->title, count.rows, count.rejected}))
            return false;
    }
    return m_target.exec(QStringLiteral("UPDATE packages SET row_count = ?, rejected_count = ?, photo_count = ? "
                                        "WHERE id = ?"),
                         {m_outcome.rows, m_outcome.rejected, m_outcome.photos, id});
}

// The entries of the package as the reader gives them, decrypted on the fly.
class ReaderContents final : public PackageContents {
public:
    explicit ReaderContents(std::unique_ptr<PackageReader> reader) : m_reader(std::move(reader))
    {
        const QList<PackageReader::Entry> &entries = m_reader->entries();
        for (int i = 0; i < entries.size(); ++i)
            m_index.insert(entries.at(i).name, i);
    }
    QStringList entryNames() const override { return m_index.keys(); }
    bool read(const QString &entry, const Sink &sink, QString *error) override
    {
        const auto found = m_index.constFind(entry);
        if (found == m_index.cend()) {
            *error = QStringLiteral("包内没有该条目");
            return false;
        }
        return m_reader->read(*found, sink, error);
    }

private:
    std::unique_ptr<PackageReader> m_reader;
    QHash<QString, int> m_index;
};

QString fileSha256(const QString &path, QString *error)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        *error = QStringLiteral("无法读取数据包：%1").arg(file.errorString());
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

LoadOutcome refusedOutcome(const QString &reason, const QStringList &problems = {})
{
    LoadOutcome outcome;
    outcome.status = LoadOutcome::Status::Refused;
    outcome.reason = reason;
    outcome.problems = problems;
    return outcome;
}

} // namespace

QString packageStamp(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|[^0-9])(\\d{14})\\.he$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return {};
    const QString stamp = match.captured(1);
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss")).isValid() ? stamp : QString();
}

LoadOutcome loadPackageContents(ReceivingTarget &target, const PackageInfo &info, PackageContents &contents,
                                const LoadProgress &progress)
{
    return Load(target, info, contents, progress).run();
}

LoadOutcome loadPackage(ReceivingTarget &target, const QString &hePath, const QByteArray &key, const QString &sender,
                        const LoadProgress &progress)
{
    PackageInfo info;
    info.fileName = QFileInfo(hePath).fileName();
    info.sender = sender;
    info.stamp = packageStamp(info.fileName);
    QString error;
    info.sha256 = fileSha256(hePath, &error);
    if (info.sha256.isEmpty())
        return refusedOutcome(error);

    if (progress)
        progress(QStringLiteral("%1：校验数据包").arg(info.fileName));
    PackageProofOptions options;
    options.threads = QThread::idealThreadCount();
    const PackageReport report = ProvePackage(hePath, key, options);
    if (!report.ok())
        return refusedOutcome(QStringLiteral("校验未通过：%1 个问题").arg(report.problems.size()), report.problems);

    std::unique_ptr<PackageReader> reader = PackageReader::open(hePath, key, &error, false);
    if (!reader)
        return refusedOutcome(error);
    ReaderContents contents(std::move(reader));
    return loadPackageContents(target, info, contents, progress);
}
