#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>

struct AppContext;
class QWidget;

// Incremental ("0") or full (any other mode text) export into ExportDir<stamp>.he.
// run() writes the package folder and starts the compressor; TimerJiami then waits for
// the compressor to end, encrypts its archive and clears the exported persons' change records.
class ExportJob : public QObject {
    Q_OBJECT
public:
    // The "(1,3,5)" list of the operator's categories, read afresh at every call.
    using CategoryScopeFn = std::function<QString()>;
    // Shows the candidates of the filter and returns true when the operator confirmed.
    // Setting *error (a grid that could not load) ends the export with that message.
    using SelectionStep = std::function<bool(const QString &filter, QString *error)>;

    ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent = nullptr);
    ~ExportJob() override;

    void run(const QString &mode);

    // 0 before the first package, 999 while a package is being encrypted, 100 afterwards.
    int TimerJiamiTag() const { return m_tag; }
    // Writing a package or waiting for its compressor: a second run() is refused meanwhile.
    bool isBusy() const;

    // Replaces the modal ExportSelectionDialog step (tests drive or script the selection).
    void setSelectionStep(SelectionStep step);

    // The marker chgrecord rows of a package carry while it is on its way; they are deleted
    // once it is encrypted and turned back into plain change records otherwise.
    static QString pendingChangeMark();

signals:
    void progress(int filesDone, int filesTotal, qint64 rowsDone);
    // Once for every run() that was not refused: true only when the package was encrypted.
    void finished(bool ok);

private:
    void ensureExportDir();
    QString uniqueStamp() const;
    bool writePackage(const QString &personFilter, const QString &folder);
    void startCompressor();
    void TimerJiamiTimer();
    bool IsCompressorRunning() const;
    void failCompression();
    void restoreChangeMarks();
    void showPane();
    QWidget *dialogParent() const;

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    SelectionStep m_selectionStep;
    QTimer m_timerJiami;
    QProcess m_compressor;
    int m_tag = 0;
    bool m_writing = false;
};
