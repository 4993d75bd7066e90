#pragma once

#include "shell/AppContext.h"

#include <QString>

class Prompt;
class Store;

// A context over store and prompt with its AppDir at appDir, everything else at its default.
AppContext makeTestContext(const QString &appDir, Store *store, Prompt *prompt);
