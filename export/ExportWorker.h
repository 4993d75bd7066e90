#pragma once

#include "export/package/PackageProof.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

#include <memory>

class PackageSealer;

// A check the program runs over the persons of every package, on the worker while the
// compressor packs the folder; it reads the store and never touches the package. Its answer
// is the pane line that follows the export's last line, empty when it found nothing.
using PackageCheck = std::function<QString(const QString &dbPath, const QString &key, const QString &categoryScope,
                                           const QList<qint64> &persons)>;

// What the window's thread hands to the stages of one package.
struct PackageRequest {
    QString dbPath;          // the store, read on the worker's own read-only connections
    QString databasePassword; // its key (DatabasePassword)
    QString candidateFilter; // exportFilter of the export
    QString categoryScope;   // CategoryScope of the export
    QList<qint64> persons;   // the selected persons, ascending: temp.export_persons of every connection
    QString folder;          // the package folder, with DATA, PIC and OTHER made
    QString appDir;          // where stored photo paths are resolved (AppDir)
    int csvConnections = 1;
    int photoThreads = 1;
};

// The long stages of an export, off the window's thread: the change records the package takes,
// then the thirty files beside the photos (writePackage), then the encryption of the
// compressor's archive (seal). One stage runs at a time, in the order asked. Pane lines and
// progress arrive as signals on the thread that made the worker, in the order they arise,
// before the signal that ends their stage.
class ExportWorker : public QObject {
    Q_OBJECT
public:
    explicit ExportWorker(QObject *parent = nullptr);
    // Waits for a running stage to end.
    ~ExportWorker() override;

    void writePackage(const PackageRequest &request);
    // What the last writePackage put into the folder; read after packageWritten().
    const PackageManifest &writtenContents() const { return m_contents; }
    // While the compressor writes archive: its package is begun on threads of their own
    // (nothing but a temporary file until seal() puts it in place). abandonSealing() drops it
    // when the compressor fails.
    void startSealing(const QByteArray &key, const QString &archive, const QString &packagePath);
    void abandonSealing();
    // Runs check over the request's persons; packageChecked() gives its line.
    void checkPackage(const PackageRequest &request, const PackageCheck &check);
    // Encrypts the archive into the package (finishing what startSealing began) while it proves
    // the archive against contents, reads every piece of the package back, removes the
    // archive (a package that fails is removed too), and after sealed() removes folder.
    void seal(const QString &folder, const PackageManifest &contents);
    // Why the last seal failed: the proof's problems, or empty when the encryption failed;
    // read after sealed().
    const QStringList &proofProblems() const { return m_problems; }
    // The system's reason when the package file could not be written (read after sealed()).
    const QString &sealFailure() const { return m_sealFailure; }
    // A stage asked for has not ended yet (up to cleanedUp() for seal).
    bool isRunning() const { return m_pending > 0; }

signals:
    void logLine(const QString &line);
    void progress(int filesDone, int filesTotal, qint64 rowsDone);
    // error: the text for the operator's message box (a statement that cannot run, a file or
    // photo that cannot be written or read).
    void packageWritten(bool ok, const QString &error);
    void packageChecked(const QString &line);
    // The package is encrypted and its proof begins.
    void proving();
    // The package file is complete (or not written at all) and the archive gone.
    void sealed(bool ok);
    // The work folder is gone.
    void cleanedUp();

private:
    void post(std::function<void()> work);
    bool takeChangeRecords(const PackageRequest &request, QString *error);
    bool writeFiles(const PackageRequest &request, QString *error);
    bool writePhotos(const PackageRequest &request, QStringList *lines, QString *error);

    PackageManifest m_contents;
    // What startSealing began, until seal() takes it.
    struct Sealing {
        std::shared_ptr<PackageSealer> sealer;
        QString archive;
        QString packagePath;
    };
    Sealing m_sealing;
    QStringList m_problems;
    QString m_sealFailure;
    QThread m_thread;
    QObject *m_inThread = nullptr;
    int m_pending = 0;
};
