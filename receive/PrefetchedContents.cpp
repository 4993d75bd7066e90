#include "receive/PrefetchedContents.h"

#include "export/package/PackageReader.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qsizetype kSlotBytes = qsizetype(4) << 20;
// All entries read ahead together; the one the loader waits for may always fill its own share.
constexpr qsizetype kAheadBytes = qsizetype(64) << 20;

// One entry on its way from a worker to the loader.
struct Slot {
    std::deque<QByteArray> chunks;
    qsizetype bytes = 0;
    bool done = false;
    bool abandoned = false; // the loader stopped reading it
    QString problem;
};

} // namespace

struct PrefetchedContents::Shared {
    QString hePath;
    QByteArray key;
    QStringList order;
    QStringList names;
    std::vector<Slot> pending;
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> next{0};
    bool stop = false;
    int taken = 0;        // one past the furthest entry the loader has asked for
    std::vector<char> asked;
    QHash<QString, int> position; // entry name -> index in order
    qsizetype ahead = 0;  // bytes read ahead in all pending entries
    std::vector<std::thread> workers;

    void work(PackageReader &reader, const QHash<QString, int> &index)
    {
        for (;;) {
            const int at = next.fetch_add(1);
            if (at >= order.size())
                return;
            Slot &slot = pending[size_t(at)];
            QString problem;
            const auto found = index.constFind(order.at(at));
            bool ok = found != index.cend();
            if (!ok)
                problem = order.at(at) + QStringLiteral("：包内没有该条目");
            else
                ok = reader.read(
                    *found,
                    [&](QByteArrayView chunk) {
                        std::unique_lock<std::mutex> lock(mutex);
                        changed.wait(lock, [&] {
                            return stop || slot.abandoned ||
                                   (slot.bytes < kSlotBytes && (at < taken || ahead < kAheadBytes));
                        });
                        if (stop || slot.abandoned)
                            return false;
                        slot.chunks.emplace_back(chunk.data(), chunk.size());
                        slot.bytes += chunk.size();
                        ahead += chunk.size();
                        changed.notify_all();
                        return true;
                    },
                    &problem);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!ok && problem.isEmpty() && !stop && !slot.abandoned)
                    problem = order.at(at) + QStringLiteral("：无法读取");
                slot.problem = problem;
                slot.done = true;
                if (stop)
                    return;
            }
            changed.notify_all();
        }
    }
};

std::unique_ptr<PrefetchedContents> PrefetchedContents::open(const QString &hePath, const QByteArray &key,
                                                             const Plan &plan, int threads, QString *problem)
{
    std::unique_ptr<PackageReader> first = PackageReader::open(hePath, key, problem, false);
    if (!first)
        return nullptr;
    std::unique_ptr<PrefetchedContents> contents(new PrefetchedContents);
    contents->m_shared = std::make_unique<Shared>();
    Shared &shared = *contents->m_shared;
    shared.hePath = hePath;
    shared.key = key;
    QHash<QString, int> index;
    for (int i = 0; i < first->entries().size(); ++i) {
        shared.names << first->entries().at(i).name;
        index.insert(first->entries().at(i).name, i);
    }
    shared.order = plan(shared.names);
    shared.pending.resize(size_t(shared.order.size()));
    shared.asked.resize(size_t(shared.order.size()), 0);
    for (int i = 0; i < shared.order.size(); ++i)
        shared.position.insert(shared.order.at(i), i);
    const int count = std::max(1, std::min<int>(threads, int(shared.order.size())));
    auto readers = std::make_shared<std::vector<std::unique_ptr<PackageReader>>>();
    readers->push_back(std::move(first));
    for (int i = 1; i < count; ++i) {
        QString ignored;
        // A reader that does not open leaves its share to the others.
        if (std::unique_ptr<PackageReader> reader = PackageReader::open(hePath, key, &ignored, false))
            readers->push_back(std::move(reader));
    }
    for (auto &reader : *readers) {
        shared.workers.emplace_back([&shared, readers, raw = reader.get(), index] {
            pthread_setname_np(pthread_self(), "xxcj-read");
            // Decrypting ahead yields to the writing, which is what the load waits for.
            setpriority(PRIO_PROCESS, pid_t(gettid()), 5);
            shared.work(*raw, index);
        });
    }
    return contents;
}

PrefetchedContents::~PrefetchedContents()
{
    if (!m_shared)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    for (std::thread &worker : m_shared->workers)
        worker.join();
}

QStringList PrefetchedContents::entryNames() const
{
    return m_shared->names;
}

bool PrefetchedContents::read(const QString &entry, const Sink &sink, QString *error)
{
    Shared &shared = *m_shared;
    Slot *current = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        const int at = shared.position.value(entry, -1);
        if (at < 0 || shared.asked[size_t(at)]) {
            *error = entry + QStringLiteral("：不在读取计划中或已读过");
            return false;
        }
        shared.asked[size_t(at)] = 1;
        shared.taken = std::max(shared.taken, at + 1);
        current = &shared.pending[size_t(at)];
    }
    shared.changed.notify_all();
    Slot &slot = *current;
    for (;;) {
        QByteArray chunk;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [&] { return !slot.chunks.empty() || slot.done; });
            if (slot.chunks.empty()) {
                if (!slot.problem.isEmpty()) {
                    *error = slot.problem;
                    return false;
                }
                return true;
            }
            chunk = std::move(slot.chunks.front());
            slot.chunks.pop_front();
            slot.bytes -= chunk.size();
            shared.ahead -= chunk.size();
        }
        shared.changed.notify_all();
        if (!sink(chunk)) {
            {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                slot.abandoned = true;
                shared.ahead -= slot.bytes;
                slot.bytes = 0;
                slot.chunks.clear();
            }
            shared.changed.notify_all();
            return false;
        }
    }
}
