/*
 * Loops over pread because one call may deliver fewer bytes than asked; an interrupted call is
 * repeated from the same offset.
 */
#include "export/package/FileReads.h"

#include <cerrno>

#include <unistd.h>

bool readFullAt(int fd, qint64 start, qint64 size, char *into)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size_t(size - got), off_t(start + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}
