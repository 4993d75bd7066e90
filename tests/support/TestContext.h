#pragma once

#include "shell/AppContext.h"

#include <QString>

class Prompt;
class Store;

// The cheapest password hash the stored form allows; tests that do not measure the hash use it.
inline constexpr PasswordCost QuickPasswordCost{10, 1, 1};

// A context over store and prompt with its AppDir at appDir and the quick password cost,
// everything else at its default.
AppContext makeTestContext(const QString &appDir, Store *store, Prompt *prompt);
