#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <thread>

class Store;

// One write on a writing connection and a thread of its own, for a statement that touches a
// row per person (the change records of a package of 100,000 persons) and would hold the
// window meanwhile. A save in the window waits for it in the store's busy handler.
class BackgroundWrite : public QObject {
    Q_OBJECT
public:
    explicit BackgroundWrite(QObject *parent = nullptr);
    // Waits for a write under way.
    ~BackgroundWrite() override;

    // Opens the store at dbPath and runs write on it; done() follows on this object's thread.
    void start(const QString &dbPath, const QString &key, std::function<bool(Store &)> write);
    bool isRunning() const { return m_running; }

signals:
    // error: why the store could not be opened or the write failed.
    void done(bool ok, const QString &error);

private:
    bool m_running = false;
    std::thread m_thread;
};
