/*
 * Runs a store write on a worker thread with a connection opened there, then posts the outcome to
 * the object's own thread, where the running flag falls and done() is emitted.
 */
#include "export/BackgroundWrite.h"

#include "store/Store.h"

#include <QMetaObject>

BackgroundWrite::BackgroundWrite(QObject *parent)
    : QObject(parent)
{
}

BackgroundWrite::~BackgroundWrite()
{
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWrite::start(const QString &dbPath, const QString &key, std::function<bool(Store &)> write)
{
    // Assigning over a joinable std::thread would terminate the program, so an earlier write is
    // waited for here.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this, dbPath, key, write = std::move(write)] {
        QString error;
        bool ok = false;
        if (std::unique_ptr<Store> store = Store::open(dbPath, key, Store::Mode::ReadWrite, &error)) {
            ok = write(*store);
            if (!ok)
                error = store->lastError();
        }
        QMetaObject::invokeMethod(
            this,
            [this, ok, error] {
                m_running = false;
                emit done(ok, error);
            },
            Qt::QueuedConnection);
    });
}
