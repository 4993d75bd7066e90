#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Stores the selection marks (t_jbqk.ZT) an export leaves behind: 1 for the persons that went
// into the package, 0 for the ones the operator unticked or for every candidate of a cancelled
// selection. Rewriting a wide row costs a tenth of a millisecond and every commit waits for the
// disk, so the marks of a large office are written on a thread and a writing connection of
// their own, in paced steps (writePaced) that a save in the window waits out; a row that holds
// its mark already is not rewritten.
class ExportMarks : public QObject {
    Q_OBJECT
public:
    explicit ExportMarks(QObject *parent = nullptr);
    // Stops after the current step; the marks not stored yet stay as they were.
    ~ExportMarks() override;

    // Starts storing in the store at dbPath; finished() follows on this object's thread, also
    // when there is nothing to do or the store cannot be opened (a mark that cannot be stored
    // is left as it was: the next export marks every candidate afresh, and nothing of a
    // package depends on the stored marks). A person saved since the package took its change
    // records (a fresh "RYXX" row) keeps the mark its save left when skipChangedSince is set.
    void start(const QString &dbPath, const QString &key, QList<qint64> ticked, QList<qint64> unticked,
               bool skipChangedSince);
    bool isRunning() const { return m_running; }
    // The package's change records are plain ones again (it failed): from now on every mark
    // is stored as chosen.
    void stopSkippingChanged() { m_skipChangedSince->store(false); }

signals:
    void finished();

private:
    void ended();

    bool m_running = false;
    std::shared_ptr<std::atomic<bool>> m_skipChangedSince = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
};
