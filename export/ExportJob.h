#pragma once

#include <QObject>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>

struct AppContext;

// Incremental ("0") or full (any other mode text) export into ExportDir<stamp>.he.
// run() writes the package folder and starts the compressor; TimerJiami then waits for
// the archive, encrypts it and clears the exported persons' change records.
class ExportJob : public QObject {
    Q_OBJECT
public:
    // The "(1,3,5)" list of the operator's categories, read afresh at every call.
    using CategoryScopeFn = std::function<QString()>;
    // Shows the candidates of the filter and returns true when the operator confirmed.
    // An error text (a grid that could not load) ends the export with that message.
    using SelectionStep = std::function<bool(const QString &filter, QString *error)>;

    ExportJob(AppContext &ctx, CategoryScopeFn categoryScope, QObject *parent = nullptr);
    ~ExportJob() override;

    void run(const QString &mode);

    // 0 before the first package, 999 while a package is being encrypted, 100 afterwards.
    int TimerJiamiTag() const { return m_tag; }
    // Writing a package or waiting for its archive: a second run() is refused meanwhile.
    bool isBusy() const;

    // Replaces the modal TFormOutputSel step (tests drive the dialog themselves).
    void setSelectionStep(SelectionStep step);

signals:
    void progress(int filesDone, int filesTotal, qint64 rowsDone);
    void finished(bool ok);

private:
    void TimerJiamiTimer();
    bool IsCompressorRunning() const;
    // ... further private members follow in the implementation.

    AppContext &m_ctx;
    CategoryScopeFn m_categoryScope;
    SelectionStep m_selectionStep;
    QTimer m_timerJiami;
    QProcess *m_compressor = nullptr;
    int m_tag = 0;
    bool m_writing = false;
};
