#pragma once

#include <QString>

// A file size as the program shows it: "980 B", "172.0 KB", "3.4 MB", "1.2 GB" (1 KB = 1024 B).
QString dataSizeText(qint64 bytes);
