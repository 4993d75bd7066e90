#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class Store;

// Stores the selection marks (t_jbqk.ZT) an export leaves behind: 1 for the persons that went
// into the package, 0 for the ones the operator unticked or for every candidate of a cancelled
// selection. Rewriting a wide row costs a tenth of a millisecond, so the marks of a large
// office are written in short transactions on the window's thread, which keeps responding
// between them; a row that holds its mark already is not rewritten.
class ExportMarks : public QObject {
    Q_OBJECT
public:
    explicit ExportMarks(QObject *parent = nullptr);

    // Starts storing on store; finished() follows, at once when there is nothing to do. A person saved
    // since the package took its change records (a fresh "RYXX" row) keeps the mark its save
    // left when skipChangedSince is set.
    void start(Store &store, QList<qint64> ticked, QList<qint64> unticked, bool skipChangedSince);
    bool isRunning() const { return m_running; }
    // The package's change records are plain ones again (it failed): from now on every mark
    // is stored as chosen.
    void stopSkippingChanged() { m_skipChangedSince = false; }
    // Stores what is left at once, without giving the window a turn (the program is ending).
    void finishNow();

signals:
    void finished();

private:
    void step();
    bool storeOne(qint64 ryid, int value);

    Store *m_store = nullptr;
    QList<qint64> m_ticked;
    QList<qint64> m_unticked;
    qsizetype m_nextTicked = 0;
    qsizetype m_nextUnticked = 0;
    bool m_skipChangedSince = false;
    bool m_running = false;
    QTimer m_next;
};
