#pragma once

#include <QtGlobal>

// Reads exactly [start, start + size) of an open file with pread, so threads may share one
// descriptor; false on an error or when the file ends first.
bool readFullAt(int fd, qint64 start, qint64 size, char *into);
