#include "export/PacedWrites.h"

#include "store/Store.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

// Long enough to be worth a commit under the FULL sync, short enough for a save to wait it out.
constexpr int kStepMs = 40;
// The busy handler's retries come at most 50 ms apart in its first 150 ms of waiting.
constexpr int kPauseMs = 50;

} // namespace

bool writePaced(Store &store, qsizetype count, const std::function<bool(qsizetype)> &write,
                const std::atomic<bool> *stop)
{
    qsizetype next = 0;
    while (next < count) {
        if (stop && stop->load())
            return false;
        QElapsedTimer elapsed;
        elapsed.start();
        Transaction transaction(store);
        if (!transaction.isActive())
            return false;
        while (next < count && elapsed.elapsed() < kStepMs) {
            if (!write(next++))
                return false;
        }
        if (!transaction.commit())
            return false;
        if (next < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    return true;
}
