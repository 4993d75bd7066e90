#include "export/ExportWorker.h"

#include "export/CsvWriter.h"
#include "export/ExportRecovery.h"
#include "export/PackageFiles.h"
#include "export/PackageSealer.h"
#include "export/PhotoExport.h"
#include "export/SelectedPersons.h"
#include "export/package/FileSet.h"
#include "store/FileHelpers.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>

#include <thread>
#include <utility>

ExportWorker::ExportWorker(QObject *parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("ExportWorker"));
    m_inThread = new QObject;
    m_inThread->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_inThread, &QObject::deleteLater);
    m_thread.start();
}

ExportWorker::~ExportWorker()
{
    m_thread.quit();
    m_thread.wait();
}

void ExportWorker::post(std::function<void()> work)
{
    ++m_pending;
    QMetaObject::invokeMethod(m_inThread, std::move(work), Qt::QueuedConnection);
}

void ExportWorker::writePackage(const PackageRequest &request)
{
    post([this, request] {
        m_contents = PackageManifest();
        QString error;
        if (!takeChangeRecords(request, &error)) {
            QMetaObject::invokeMethod(this, [this] { --m_pending; }, Qt::QueuedConnection);
            emit packageWritten(false, error);
            return;
        }
        // The photos are scaled beside the files, on their own connection; their lines follow
        // the files' lines, as if they had been made one after the other.
        QStringList photoLines;
        QString photoError;
        bool photosOk = false;
        std::thread photos([&] { photosOk = writePhotos(request, &photoLines, &photoError); });
        bool ok = writeFiles(request, &error);
        photos.join();
        m_contents.photos = QDir(request.folder + QStringLiteral("/PIC")).entryList(QDir::Files | QDir::Hidden);
        if (ok) {
            for (const QString &line : std::as_const(photoLines))
                emit logLine(line);
            ok = photosOk;
            error = photoError;
        }
        QMetaObject::invokeMethod(this, [this] { --m_pending; }, Qt::QueuedConnection);
        emit packageWritten(ok, error);
    });
}

bool ExportWorker::takeChangeRecords(const PackageRequest &request, QString *error)
{
    // On a writing connection of this thread's own, so the window never waits for it, and
    // before anything of the package is read.
    std::unique_ptr<Store> store = Store::open(request.dbPath, request.databasePassword, Store::Mode::ReadWrite, error);
    if (!store)
        return false;
    if (!exportrecovery::takeChangeRecords(*store, request.persons)) {
        *error = store->lastError();
        return false;
    }
    return true;
}

bool ExportWorker::writeFiles(const PackageRequest &request, QString *error)
{
    const QList<ExportFile> &files = exportFileSet();
    const QList<CsvJob> jobs = packageFileJobs(request.candidateFilter, request.persons,
                                               request.folder + QStringLiteral("/DATA/"), request.csvConnections);
    qint64 rows = 0;
    exportCsvFiles(
        request.dbPath, request.databasePassword, jobs, request.csvConnections,
        [&](int index, const CsvFileOutcome &outcome) {
            for (const QString &line : outcome.logLines)
                emit logLine(line);
            rows += outcome.result.rows;
            if (outcome.result.rows > 0)
                m_contents.csvRows.insert(files.at(index).fileName, outcome.result.rows);
            emit progress(index + 1, int(jobs.size()), rows);
            // A file that could not be written would leave the package incomplete, so it
            // ends the export like a statement that cannot run.
            if (!outcome.result.ok()) {
                *error = outcome.result.error;
                return false;
            }
            return true;
        },
        {}, [&request](Store &store) { return storeSelectedPersons(store, request.persons); });
    return error->isEmpty();
}

bool ExportWorker::writePhotos(const PackageRequest &request, QStringList *lines, QString *error)
{
    std::unique_ptr<Store> store = Store::open(request.dbPath, request.databasePassword, Store::Mode::ReadOnly, error);
    if (!store)
        return false;
    if (!storeSelectedPersons(*store, request.persons)) {
        *error = store->lastError();
        return false;
    }
    const PhotoExportResult photos = ExportPhotos(
        *store, selectedPersonFilter(request.candidateFilter), request.folder,
        [lines](const QString &line) { lines->append(line); }, request.photoThreads, request.appDir);
    if (!photos.ok)
        *error = photos.error;
    return photos.ok;
}

void ExportWorker::startSealing(const QByteArray &key, const QString &archive, const QString &packagePath)
{
    m_sealing = {std::make_shared<PackageSealer>(key, archive, packagePath, ReadBack::Verify), archive, packagePath};
    m_sealing.sealer->startEarly();
}

void ExportWorker::checkPackage(const PackageRequest &request, const PackageCheck &check)
{
    post([this, request, check] {
        const QString line = check(request.dbPath, request.databasePassword, request.categoryScope, request.persons);
        QMetaObject::invokeMethod(this, [this] { --m_pending; }, Qt::QueuedConnection);
        emit packageChecked(line);
    });
}

void ExportWorker::abandonSealing()
{
    m_sealing = {};
}

void ExportWorker::seal(const QString &folder, const PackageManifest &contents)
{
    post([this, sealing = std::exchange(m_sealing, {}), folder, contents] {
        const QString &archive = sealing.archive;
        const QString &packagePath = sealing.packagePath;
        m_problems.clear();
        // The compressor's archive is proven while its last pieces are encrypted, and every
        // piece of the package is read back as it is written: the package decrypts to exactly
        // that archive.
        PackageProofOptions options;
        options.expected = &contents;
        options.threads = QThread::idealThreadCount();
        PackageReport archiveReport;
        std::thread proof([&] { archiveReport = proveArchive(archive, options); });
        QString readBackProblem;
        bool ok = sealing.sealer && sealing.sealer->finish(&readBackProblem);
        m_sealFailure = ok || !sealing.sealer ? QString() : sealing.sealer->writeFailure();
        emit proving();
        proof.join();
        QFile::remove(archive);
        if (!readBackProblem.isEmpty())
            m_problems.append(readBackProblem);
        else if (ok)
            m_problems = archiveReport.problems;
        if (!m_problems.isEmpty()) {
            ok = false;
            // A package that is not what was written never reaches the receiving office.
            QFile::remove(packagePath);
        }
        emit sealed(ok);
        // Only the package counts for the operator; the work files may go after the message.
        DeleteFolderTree(folder);
        QMetaObject::invokeMethod(this, [this] { --m_pending; }, Qt::QueuedConnection);
        emit cleanedUp();
    });
}
