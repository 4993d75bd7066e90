#pragma once

#include <QtGlobal>

// Reads or writes exactly [start, start + size) of an open file with pread / pwrite, so threads
// may share one descriptor; false on an error (or, reading, when the file ends first).
bool readFullAt(int fd, qint64 start, qint64 size, char *into);
bool writeFullAt(int fd, qint64 start, qint64 size, const char *from);
