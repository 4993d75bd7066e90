#pragma once

#include <QString>

// The Chinese title of a column of a package file (its header name in lower case), as the
// sender's forms caption it; empty for a name the file set does not have.
QString columnTitle(const QString &fileName, const QString &header);
