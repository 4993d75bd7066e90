#pragma once

#include <QEventLoop>
#include <QMetaObject>

#include <thread>
#include <utility>

// Runs work on a thread of its own and waits for it with a local event loop, so the window
// keeps repainting meanwhile; keyboard and mouse input wait until the work is done.
template<typename Work> auto callInBackground(Work work) -> decltype(work())
{
    decltype(work()) result{};
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}
