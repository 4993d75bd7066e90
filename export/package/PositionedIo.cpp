/*
 * Both functions give one loop a lambda, which takes the bytes done so far and resumes the
 * transfer there after a short one.
 */
#include "export/package/PositionedIo.h"

#include <cerrno>

#include <unistd.h>

namespace {

// Repeats a positioned transfer until all of it is done, retrying interruptions.
template <typename Transfer>
bool transferAll(qint64 size, Transfer transfer)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero from pread is the end of the file, where repeating the call would loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool readFullAt(int fd, qint64 start, qint64 size, char *into)
{
    return transferAll(size, [&](qint64 done) {
        return ::pread(fd, into + done, size_t(size - done), off_t(start + done));
    });
}

bool writeFullAt(int fd, qint64 start, qint64 size, const char *from)
{
    // On failure, bytes already written stay in the file.
    return transferAll(size, [&](qint64 done) {
        return ::pwrite(fd, from + done, size_t(size - done), off_t(start + done));
    });
}
