#pragma once

#include <QString>

// An 18-character identity number: the first 17 characters and the check character they call for.
QString validIdentityNumber(const QString &first17);
