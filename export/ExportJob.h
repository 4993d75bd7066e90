#pragma once

#include "export/package/PackageProof.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

struct AppContext;
class QLockFile;

// Which persons a package carries.
enum class ExportKind {
    Changed, // those with a change record: the incremental export
    All,     // every person in the operator's categories
};

// An export into ExportDir<stamp>.he.
// run() writes the package folder and starts the compressor; TimerJiami then waits for
// the compressor to end, encrypts its archive, proves the package it wrote and only then
// clears the exported persons' change records. Before encryption the package is recorded in
// the store, so an export cut off at any moment is finished or undone the next time
// (exportrecovery::FinishInterruptedExport, also called by run()).
class ExportJob : public QObject {
    Q_OBJECT
public:
    // Where the encryption stands; the close of the main window waits out Encrypting.
    enum class TimerJiamiState {
        NoPackage = 0,    // no package has reached encryption yet
        Encrypting = 999, // a package is being encrypted
        Encrypted = 100,  // the last package's encryption has ended, well or not
    };
    Q_ENUM(TimerJiamiState)

    // The stages of one export, in their order; stageStarted reports each as it begins.
    enum class Stage {
        Writing,     // the CSV files and photos into the work folder
        Compressing, // the compressor packs the work folder into the archive
        Encrypting,  // the archive becomes the package; the work folder and archive go
        Proving,     // the package is read back and checked against what was written
        Clearing,    // the exported persons' change records go
    };
    Q_ENUM(Stage)

    // The "(1,3,5)" list of the operator's categories, read afresh at every call.
    using CategoryScopeFn = std::function<QString()>;
    // Shows the candidates of the filter and returns true when the operator confirmed.
    // Setting *error (a grid that could not load) ends the export with that message.
    using SelectionStep = std::function<bool(const QString &filter, QString *error)>;

    ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent = nullptr);
    ~ExportJob() override;

    void run(ExportKind kind);

    TimerJiamiState TimerJiamiTag() const { return m_tag; }
    // Writing a package or waiting for its compressor: a second run() is refused meanwhile.
    bool isBusy() const;

    // Replaces the modal ExportSelectionDialog step (tests drive or script the selection).
    void setSelectionStep(SelectionStep step);
    // The window the selection dialog opens over; none by default.
    void setDialogParent(QWidget *parent);

    // The marker chgrecord rows of a package carry while it is on its way; they are deleted
    // once it is encrypted and turned back into plain change records otherwise.
    static QString pendingChangeMark();

signals:
    void stageStarted(ExportJob::Stage stage);
    void progress(int filesDone, int filesTotal, qint64 rowsDone);
    // Once for every run() that was not refused: true only when the package was encrypted
    // and proven.
    void finished(bool ok);

private:
    // The stages of run(); each false or empty result has told the operator why and ends the run.
    bool prepareExportDir();
    QString candidateFilter(ExportKind kind);
    QString confirmSelection(const QString &filter);
    bool writeMarkedPackage(const QString &personFilter, const QString &folder);

    void ensureExportDir();
    QString uniqueStamp() const;
    bool writePackage(const QString &personFilter, const QString &folder);
    void startCompressor();
    void TimerJiamiTimer();
    bool IsCompressorRunning() const;
    QString compressorFailure(const QString &archive) const;
    void failCompression(const QString &reason);
    void proveAndClear(const QString &packagePath);
    void showPane();

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    SelectionStep m_selectionStep;
    QTimer m_timerJiami;
    QProcess m_compressor;
    QPointer<QWidget> m_dialogParent;
    TimerJiamiState m_tag = TimerJiamiState::NoPackage;
    bool m_writing = false;
    PackageManifest m_contents;        // what the work folder holds, for the proof
    std::unique_ptr<QLockFile> m_lock; // held from run() until finished
};
