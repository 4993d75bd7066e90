#include "export/package/PackageProof.h"

#include "export/package/FileSet.h"
#include "export/package/PackageReader.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString DataFolder = QStringLiteral("DATA/");
const QString PhotoFolder = QStringLiteral("PIC/");
const QString OtherFolder = QStringLiteral("OTHER/");
// The basic information of the persons: a package without it carries nobody.
const QString BasicFile = QStringLiteral("XX8.csv");

// One pass over a CSV entry: its header line and its line ends. How the lines split is the
// receiving side's to decide (verify asks it).
class CsvScan {
public:
    void feed(QByteArrayView chunk)
    {
        qsizetype at = 0;
        if (m_inHeader) {
            const qsizetype end = chunk.indexOf('\n');
            if (end < 0) {
                m_header.append(chunk.data(), chunk.size());
                return;
            }
            m_header.append(chunk.data(), end);
            if (m_header.endsWith('\r'))
                m_header.chop(1);
            m_inHeader = false;
            at = end + 1;
        }
        const QByteArrayView rest = chunk.sliced(at);
        m_anyData = m_anyData || !rest.isEmpty();
        m_rows += std::count(rest.begin(), rest.end(), '\n');
    }

    QByteArray header() const { return m_header; }
    // The lines after the header: rows are separated by CR LF and the last has no line end.
    qint64 rows() const { return m_anyData ? m_rows + 1 : 0; }

private:
    bool m_inHeader = true;
    QByteArray m_header;
    qint64 m_rows = 0; // line ends after the header
    bool m_anyData = false;
};

// One entry to read. The thread that claims it is the only one to write problem and scan until the
// workers are joined, so neither needs a lock. index refers to the reader's entry list, and scan
// is null for photos.
struct Task {
    int index = 0;
    bool csv = false;
    qint64 weight = 0;
    QString problem;
    std::unique_ptr<CsvScan> scan;
};

// Opens one more reader of the same file; thorough checks are the first reader's.
using ReaderOpener = std::function<std::unique_ptr<PackageReader>(QString *problem, bool thorough)>;

void readEntries(PackageReader &first, const ReaderOpener &openReader, std::vector<Task> &tasks, int threads,
                 QStringList &problems)
{
    std::atomic<size_t> next{0};
    auto work = [&](PackageReader &reader) {
        for (size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1)) {
            Task &task = tasks[i];
            CsvScan *scan = task.scan.get();
            reader.read(
                task.index,
                [scan](QByteArrayView chunk) {
                    if (scan)
                        scan->feed(chunk);
                    return true;
                },
                &task.problem);
        }
    };
    const int extra = std::clamp(threads, 1, int(tasks.size())) - 1;
    std::vector<std::unique_ptr<PackageReader>> readers(size_t(std::max(extra, 0)));
    std::vector<QString> openProblems(readers.size());
    std::vector<std::thread> workers;
    for (size_t i = 0; i < readers.size(); ++i) {
        workers.emplace_back([&, i] {
            readers[i] = openReader(&openProblems[i], false);
            if (readers[i])
                work(*readers[i]);
        });
    }
    work(first);
    for (std::thread &worker : workers)
        worker.join();
    for (const QString &problem : openProblems)
        if (!problem.isEmpty() && !problems.contains(problem))
            problems.append(problem);
}

QString fileProblem(const QString &name, const QString &what)
{
    return name + QStringLiteral("：") + what;
}

} // namespace

QByteArray photoNamesDigest(QStringList names)
{
    // Sorting the by-value copy makes the digest independent of the order in which photos were
    // written or listed.
    names.sort();
    return QCryptographicHash::hash(names.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString PackageManifest::toStoredText() const
{
    QJsonObject rows;
    for (auto it = csvRows.cbegin(); it != csvRows.cend(); ++it)
        rows.insert(it.key(), it.value());
    QJsonObject object;
    object.insert(QStringLiteral("csv"), rows);
    // A count of 0 or more means the manifest already carries count and digest, as after
    // fromStoredText, and they are written back unchanged. A negative count means both are derived
    // from the names in photos.
    object.insert(QStringLiteral("photos"), photoCount >= 0 ? photoCount : int(photos.size()));
    object.insert(QStringLiteral("photoDigest"),
                  QString::fromLatin1(photoCount >= 0 ? photoDigest : photoNamesDigest(photos)));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace {

// A count on record is a whole number within what an export can write; anything else (a huge
// value, a fraction, a negative photo count that would mean "names follow") is a damaged record.
std::optional<qint64> storedCount(const QJsonValue &value, qint64 limit)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 12 passes, 12.5 fails the floor comparison and -1 fails the range.
    if (!(number >= 0 && number <= double(limit)) || number != std::floor(number))
        return std::nullopt;
    return qint64(number);
}

// Only lower case is accepted, because toHex writes lower case and the digests are later compared
// byte for byte.
bool isSha256Hex(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

} // namespace

// One bad or absent value rejects the whole record, so a caller never compares against a half-read
// manifest. The photo names are not stored, so photos stays empty in the result.
std::optional<PackageManifest> PackageManifest::fromStoredText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    if (!document.isObject() || !object.value(QStringLiteral("csv")).isObject())
        return std::nullopt;
    PackageManifest manifest;
    const QJsonObject rows = object.value(QStringLiteral("csv")).toObject();
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        // Up to 2^53 a double holds every whole number exactly, so the conversion to qint64 loses
        // nothing.
        const std::optional<qint64> count = storedCount(it.value(), qint64(1) << 53);
        if (!count)
            return std::nullopt;
        manifest.csvRows.insert(it.key(), *count);
    }
    // The limit is INT_MAX because the count is stored in an int.
    const std::optional<qint64> photos = storedCount(object.value(QStringLiteral("photos")), INT_MAX);
    const QString digest = object.value(QStringLiteral("photoDigest")).toString();
    if (!photos || !isSha256Hex(digest))
        return std::nullopt;
    manifest.photoCount = int(*photos);
    manifest.photoDigest = digest.toLatin1();
    return manifest;
}

namespace {

PackageReport prove(const ReaderOpener &openReader, const PackageProofOptions &options)
{
    PackageReport report;
    QString problem;
    std::unique_ptr<PackageReader> reader = openReader(&problem, true);
    if (!reader) {
        report.problems.append(problem);
        return report;
    }
    report.packageSize = reader->packageSize();
    report.archiveSize = reader->archiveSize();

    QHash<QString, const ExportFile *> fileSet;
    for (const ExportFile &file : exportFileSet())
        fileSet.insert(file.fileName, &file);

    const QList<PackageReader::Entry> &entries = reader->entries();
    QSet<QString> seen;
    QStringList photoNames;
    std::vector<Task> tasks;
    QHash<QString, int> csvEntry; // file name -> entry index
    for (int i = 0; i < entries.size(); ++i) {
        const PackageReader::Entry &entry = entries.at(i);
        if (seen.contains(entry.name)) {
            report.problems.append(fileProblem(entry.name, QStringLiteral("条目重复")));
            continue;
        }
        seen.insert(entry.name);
        if (entry.name == DataFolder || entry.name == PhotoFolder || entry.name == OtherFolder)
            continue;
        const QString inData = entry.name.startsWith(DataFolder) ? entry.name.mid(DataFolder.size()) : QString();
        const QString inPic = entry.name.startsWith(PhotoFolder) ? entry.name.mid(PhotoFolder.size()) : QString();
        const bool expectedCsv =
            options.expected ? options.expected->csvRows.contains(inData) : fileSet.contains(inData);
        if (!inData.isEmpty() && expectedCsv) {
            csvEntry.insert(inData, i);
            Task task{i, true, entry.compressedSize, {}, std::make_unique<CsvScan>()};
            tasks.push_back(std::move(task));
        } else if (!inPic.isEmpty() && !inPic.contains(QLatin1Char('/')) && inPic != QLatin1String(".") &&
                   inPic != QLatin1String("..")) {
            photoNames.append(inPic);
            report.photos.append({inPic, entry.size});
            tasks.push_back({i, false, entry.compressedSize, {}, nullptr});
        } else {
            report.problems.append(fileProblem(entry.name, QStringLiteral("多余的条目")));
        }
    }
    if (!seen.contains(OtherFolder))
        report.problems.append(fileProblem(OtherFolder, QStringLiteral("缺少条目")));
    if (options.expected) {
        for (auto it = options.expected->csvRows.cbegin(); it != options.expected->csvRows.cend(); ++it)
            if (!csvEntry.contains(it.key()))
                report.problems.append(fileProblem(DataFolder + it.key(), QStringLiteral("缺少条目")));
        const PackageManifest &expected = *options.expected;
        if (expected.photoCount < 0) {
            const QSet<QString> want(expected.photos.cbegin(), expected.photos.cend());
            const QSet<QString> have(photoNames.cbegin(), photoNames.cend());
            for (const QString &name : expected.photos)
                if (!have.contains(name))
                    report.problems.append(fileProblem(PhotoFolder + name, QStringLiteral("缺少条目")));
            for (const QString &name : photoNames)
                if (!want.contains(name))
                    report.problems.append(fileProblem(PhotoFolder + name, QStringLiteral("多余的条目")));
        } else if (photoNames.size() != expected.photoCount || photoNamesDigest(photoNames) != expected.photoDigest) {
            report.problems.append(photoNames.size() == expected.photoCount
                                       ? QStringLiteral("照片与导出时不符：张数相同，名称不同")
                                       : QStringLiteral("照片与导出时不符：包内 %1 张，导出时 %2 张")
                                             .arg(photoNames.size())
                                             .arg(expected.photoCount));
        }
    } else if (!csvEntry.contains(BasicFile)) {
        report.problems.append(fileProblem(DataFolder + BasicFile, QStringLiteral("缺少条目")));
    }

    // The largest first, so no thread is left with a big file at the end.
    std::sort(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.weight > b.weight; });
    readEntries(*reader, openReader, tasks, options.threads, report.problems);
    std::sort(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.index < b.index; });
    for (const Task &task : tasks)
        if (!task.problem.isEmpty())
            report.problems.append(task.problem);

    for (const ExportFile &file : exportFileSet()) {
        const auto found = csvEntry.constFind(file.fileName);
        if (found == csvEntry.cend())
            continue;
        const auto task = std::find_if(tasks.cbegin(), tasks.cend(), [&](const Task &t) { return t.index == *found; });
        if (task == tasks.cend() || !task->problem.isEmpty())
            continue;
        const CsvScan &scan = *task->scan;
        const QString name = DataFolder + file.fileName;
        PackageFileReport fileReport{file.fileName, file.title, entries.at(*found).size, scan.rows()};
        report.files.append(fileReport);
        if (scan.header() != file.header.toUtf8())
            report.problems.append(fileProblem(name, QStringLiteral("表头与文件集不符")));
        if (options.expected && options.expected->csvRows.value(file.fileName) != scan.rows())
            report.problems.append(fileProblem(name, QStringLiteral("%1 行数据，导出时写了 %2 行")
                                                         .arg(scan.rows())
                                                         .arg(options.expected->csvRows.value(file.fileName))));
    }
    return report;
}

} // namespace

PackageReport provePackage(const QString &hePath, const QByteArray &key, const PackageProofOptions &options)
{
    // Worker threads call this opener too; capturing by reference is enough because prove joins
    // them before it returns.
    PackageReport report =
        prove([&](QString *problem, bool thorough) { return PackageReader::open(hePath, key, problem, thorough); },
              options);
    // A package that does not open still has its real size in the report.
    if (report.packageSize == 0)
        report.packageSize = QFileInfo(hePath).size();
    return report;
}

PackageReport proveArchive(const QString &zipPath, const PackageProofOptions &options)
{
    return prove([&](QString *problem, bool thorough) { return PackageReader::openArchive(zipPath, problem, thorough); },
                 options);
}
