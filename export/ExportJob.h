#pragma once

#include "export/BackgroundWrite.h"
#include "export/ExportMarks.h"
#include "export/ExportWorker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

struct AppContext;

// Which persons a package carries.
enum class ExportKind {
    Changed, // those with a change record: the incremental export
    All,     // every person in the operator's categories
};

// An export into ExportDir<stamp>.he.
// run() chooses the persons on the window's thread and hands the package to a worker: the
// change records it takes, the thirty files and the photos, then the compressor (TimerJiami waits for it), then the
// encryption and the proof of the package it wrote; only then do the exported persons' change
// records go. The window keeps working all the while; the pane lines, the progress and the
// outcome arrive in the order of the stages. Before encryption the package is recorded in the
// store, so an export cut off at any moment is finished or undone the next time
// (exportrecovery::finishInterruptedExport, also called by run()).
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
        Encrypting,  // the archive becomes the package; the archive goes
        Proving,     // the package is read back and checked against what was written
        Clearing,    // the exported persons' change records go
    };
    Q_ENUM(Stage)

    // The "(1,3,5)" list of the operator's categories, read afresh at every call.
    using CategoryScopeFn = std::function<QString()>;
    // Shows the candidates of the filter; true when the operator confirmed, with the RYIDs
    // the operator unticked in *unticked. Setting *error (a grid that could not load) ends the
    // export with that message.
    using SelectionStep = std::function<bool(const QString &filter, QList<qint64> *unticked, QString *error)>;

    ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent = nullptr);
    ~ExportJob() override;

    void run(ExportKind kind);

    TimerJiamiState timerJiamiTag() const { return m_tag; }
    // The work folder whose archive is being made or encrypted (the package's path without
    // ".zip" or ".he"); empty before that stage and once the package is settled.
    QString pendingPackage() const;
    // From run() until finished(): a second run() is refused meanwhile.
    bool isBusy() const;
    // A stage that cannot be stopped half-way is running (files, photos, encryption, marks):
    // the main window does not close meanwhile.
    bool isWorking() const;

    // Replaces the modal ExportSelectionDialog step (tests drive or script the selection).
    void setSelectionStep(SelectionStep step);
    // The check of every package's persons; none by default.
    void setPackageCheck(PackageCheck check);
    // The window the selection dialog opens over; none by default.
    void setDialogParent(QWidget *parent);

    // The marker chgrecord rows of a package carry while it is on its way; they are deleted
    // once it is encrypted and turned back into plain change records otherwise.
    static QString pendingChangeMark();

signals:
    void stageStarted(ExportJob::Stage stage);
    void progress(int filesDone, int filesTotal, qint64 rowsDone);
    // While the compressor runs: the archive's size so far against the work folder's files.
    void compressing(qint64 archiveBytes, qint64 filesBytes);
    // Once for every run() that was not refused: true only when the package was encrypted
    // and proven.
    void finished(bool ok);
    // Just before finished(), when the package check found something: its pane line has been
    // written, and persons are the ones it checked.
    void packageCheckFound(const QList<qint64> &persons);

private:
    // The stages of run(); each false or empty result has told the operator why and ends the run.
    bool prepareExportDir();
    QString candidateFilter(ExportKind kind);
    bool confirmSelection(const QString &filter, const QString &scope);
    void startMarks(QList<qint64> ticked, QList<qint64> unticked, bool skipChangedSince);
    void writePackage(const QString &folder);
    void packageWritten(bool ok, const QString &error);
    void startCompressor();
    void TimerJiamiTimer();
    void packageSealed(bool ok);
    void reportSealed();
    void packageCleared(bool ok, const QString &error);
    // What the worker reports, run in its order on this thread a slice at a time.
    void enqueue(std::function<void()> step);
    void runSteps();
    // Ends the run once the marks are stored and the worker is done: finished(ok).
    void finish(bool ok);
    void finishWhenSettled();

    void ensureExportDir();
    QString uniqueStamp() const;
    bool makeFolders(const QString &folder);
    bool IsCompressorRunning() const;
    QString compressorFailure(const QString &archive) const;
    // Ends the run after a compressor or its archive failed; boxShown when the operator has
    // already been told in a box of its own.
    void failCompression(const QString &reason, bool boxShown = false);
    // reason, led by the export folder and "磁盘空间不足" when it is the system's word for a full disk.
    QString withDiskFull(const QString &reason) const;
    void showPane();
    // The pane line that opens each stage after the files, so a long one is seen to be under way.
    void announceStage(Stage stage);

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    SelectionStep m_selectionStep;
    PackageCheck m_packageCheck;
    QTimer m_timerJiami;
    QProcess m_compressor;
    QByteArray m_compressorErrors; // the end of what the compressor wrote to standard error
    QPointer<QWidget> m_dialogParent;
    TimerJiamiState m_tag = TimerJiamiState::NoPackage;
    ExportMarks m_marks;
    BackgroundWrite m_clearing;
    ExportWorker m_worker;
    std::deque<std::function<void()>> m_steps;
    QTimer m_nextSteps;

    // The run in progress: made by run(), dropped once it has settled (finished()).
    struct Run;
    std::unique_ptr<Run> m_run;
};
