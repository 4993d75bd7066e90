#include "export/PackageFiles.h"

#include "export/SelectedPersons.h"
#include "export/package/FileSet.h"

#include <algorithm>

namespace {

// The file read from t_jbqk: its statement reaches the rows through the person index, so
// its rows come in RYID order whatever the order they were stored in.
constexpr int kBasicInformation = 8;
// Fewer persons than this per part are not worth a connection's turn.
constexpr qsizetype kMinPersonsPerPart = 1000;

} // namespace

QList<CsvJob> packageFileJobs(const QString &candidateFilter, const QList<qint64> &persons, const QString &dataFolder,
                              int parts)
{
    const QString personFilter = selectedPersonFilter(candidateFilter);
    const qsizetype partCount = std::clamp<qsizetype>(persons.size() / kMinPersonsPerPart, 1, std::max(1, parts));
    QList<CsvJob> jobs;
    for (const ExportFile &file : exportFileSet()) {
        CsvJob job{file.title, file.header, exportStatement(file, personFilter), dataFolder + file.fileName, {}};
        if (file.number == kBasicInformation && partCount > 1) {
            const QString sql = exportStatement(file, selectedPartFilter(candidateFilter));
            for (qsizetype part = 0; part < partCount; ++part) {
                const qsizetype from = persons.size() * part / partCount;
                const qsizetype to = persons.size() * (part + 1) / partCount;
                const QList<qint64> range = persons.mid(from, to - from);
                job.parts.append({sql, [range](Store &store) { return storePartPersons(store, range); }});
            }
        }
        jobs.append(job);
    }
    return jobs;
}
