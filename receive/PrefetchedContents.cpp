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
// All entries of a lane read ahead together; the one the loader waits for may always fill its own share.
constexpr qsizetype kAheadBytes = qsizetype(32) << 20;
// Readers held back by kAheadBytes are woken once the lane is down to this: waking them for
// every photo taken would cost the loader more than the photo.
constexpr qsizetype kResumeBytes = kAheadBytes - (qsizetype(8) << 20);

// One entry on its way from a worker to the loader.
struct Slot {
    std::deque<QByteArray> chunks;
    qsizetype bytes = 0;
    bool done = false;
    bool abandoned = false; // the loader stopped reading it
    QString problem;
};

// Entries read in their own order with their own read-ahead, so that one lane (the photos)
// can be read ahead while the loader is still busy with another (the tables).
struct Lane {
    QStringList order;
    std::vector<Slot> pending;
    std::vector<char> asked;
    std::atomic<int> next{0};
    int taken = 0;       // one past the furthest entry the loader has asked for
    qsizetype ahead = 0; // bytes read ahead in all pending entries
};

struct Place {
    Lane *lane = nullptr;
    int at = 0;
};

} // namespace

struct PrefetchedContents::Shared {
    QStringList names;
    std::vector<std::unique_ptr<Lane>> lanes;
    QHash<QString, Place> position; // entry name -> where in which lane
    std::mutex mutex;
    // Readers wait for room, the loader's threads for bytes: each side wakes only the other.
    std::condition_variable room;
    std::condition_variable filled;
    bool stop = false;
    std::vector<std::thread> workers;

    // Reads the entries of its own lane first, then helps the others.
    void work(PackageReader &reader, const QHash<QString, int> &index, size_t first)
    {
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane &lane = *lanes[(first + i) % lanes.size()];
            for (;;) {
                const int at = lane.next.fetch_add(1);
                if (at >= lane.order.size())
                    break;
                if (!readEntry(reader, index, lane, at))
                    return;
            }
        }
    }

    // false once the contents are closing.
    bool readEntry(PackageReader &reader, const QHash<QString, int> &index, Lane &lane, int at)
    {
        Slot &slot = lane.pending[size_t(at)];
        QString problem;
        const auto found = index.constFind(lane.order.at(at));
        bool ok = found != index.cend();
        if (!ok)
            problem = lane.order.at(at) + QStringLiteral("：包内没有该条目");
        else
            ok = reader.read(
                *found,
                [&](QByteArrayView chunk) {
                    std::unique_lock<std::mutex> lock(mutex);
                    room.wait(lock, [&] {
                        return stop || slot.abandoned ||
                               (slot.bytes < kSlotBytes && (at < lane.taken || lane.ahead < kAheadBytes));
                    });
                    if (stop || slot.abandoned)
                        return false;
                    slot.chunks.emplace_back(chunk.data(), chunk.size());
                    slot.bytes += chunk.size();
                    lane.ahead += chunk.size();
                    // Only a loader thread that has asked for the entry waits for its bytes.
                    if (lane.asked[size_t(at)])
                        filled.notify_all();
                    return true;
                },
                &problem);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!ok && problem.isEmpty() && !stop && !slot.abandoned)
                problem = lane.order.at(at) + QStringLiteral("：无法读取");
            slot.problem = problem;
            slot.done = true;
            if (stop)
                return false;
            if (lane.asked[size_t(at)])
                filled.notify_all();
        }
        return true;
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
    QHash<QString, int> index;
    for (int i = 0; i < first->entries().size(); ++i) {
        shared.names << first->entries().at(i).name;
        index.insert(first->entries().at(i).name, i);
    }
    qsizetype entries = 0;
    for (const QStringList &order : plan(shared.names)) {
        auto lane = std::make_unique<Lane>();
        lane->order = order;
        lane->pending.resize(size_t(order.size()));
        lane->asked.resize(size_t(order.size()), 0);
        for (int i = 0; i < order.size(); ++i)
            shared.position.insert(order.at(i), Place{lane.get(), i});
        entries += order.size();
        shared.lanes.push_back(std::move(lane));
    }
    if (shared.lanes.empty())
        return contents;
    // Every lane has a reader of its own: a lone reader held by one lane's full read-ahead
    // would starve the lane the loader waits for, and neither would ever go on.
    const int count = int(std::max<qsizetype>(qsizetype(shared.lanes.size()), std::min<qsizetype>(threads, entries)));
    auto opened = std::make_shared<std::unique_ptr<PackageReader>>(std::move(first));
    for (int i = 0; i < count; ++i) {
        shared.workers.emplace_back([&shared, opened, hePath, key, index, i] {
            pthread_setname_np(pthread_self(), "xxcj-read");
            // Decrypting ahead yields to the writing, which is what the load waits for.
            setpriority(PRIO_PROCESS, pid_t(gettid()), 5);
            // Each reader but the first is opened on its own thread: opening decrypts the
            // archive's directory. One that does not open leaves its share to the others.
            QString ignored;
            std::unique_ptr<PackageReader> reader =
                i == 0 ? std::move(*opened) : PackageReader::open(hePath, key, &ignored, false);
            if (reader)
                shared.work(*reader, index, size_t(i) % shared.lanes.size());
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
    m_shared->room.notify_all();
    m_shared->filled.notify_all();
    for (std::thread &worker : m_shared->workers)
        worker.join();
}

QStringList PrefetchedContents::entryNames() const
{
    return m_shared->names;
}

qint64 PrefetchedContents::readAhead(const QString &entry) const
{
    Shared &shared = *m_shared;
    const std::lock_guard<std::mutex> lock(shared.mutex);
    const Place place = shared.position.value(entry);
    if (!place.lane || place.lane->asked[size_t(place.at)])
        return -1;
    const Slot &slot = place.lane->pending[size_t(place.at)];
    return slot.done ? slot.bytes : -1;
}

bool PrefetchedContents::read(const QString &entry, const Sink &sink, QString *error)
{
    Shared &shared = *m_shared;
    Slot *current = nullptr;
    Lane *lane = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        const Place place = shared.position.value(entry);
        if (!place.lane || place.lane->asked[size_t(place.at)]) {
            *error = entry + QStringLiteral("：不在读取计划中或已读过");
            return false;
        }
        lane = place.lane;
        lane->asked[size_t(place.at)] = 1;
        lane->taken = std::max(lane->taken, place.at + 1);
        current = &lane->pending[size_t(place.at)];
        // Asking for an entry lets its reader go past the read-ahead limit.
        if (!current->done)
            shared.room.notify_all();
    }
    Slot &slot = *current;
    for (;;) {
        // All that has come of the entry at once: one hand-over for a whole photo read ahead.
        std::deque<QByteArray> chunks;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.filled.wait(lock, [&] { return !slot.chunks.empty() || slot.done; });
            if (slot.chunks.empty()) {
                if (!slot.problem.isEmpty()) {
                    *error = slot.problem;
                    return false;
                }
                return true;
            }
            chunks.swap(slot.chunks);
            const bool wasFull = slot.bytes >= kSlotBytes;
            const bool resume = lane->ahead >= kResumeBytes && lane->ahead - slot.bytes < kResumeBytes;
            lane->ahead -= slot.bytes;
            slot.bytes = 0;
            if ((wasFull && !slot.done) || resume)
                shared.room.notify_all();
        }
        for (const QByteArray &chunk : chunks) {
            if (sink(chunk))
                continue;
            {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                slot.abandoned = true;
                lane->ahead -= slot.bytes;
                slot.bytes = 0;
                slot.chunks.clear();
            }
            shared.room.notify_all();
            return false;
        }
    }
}
