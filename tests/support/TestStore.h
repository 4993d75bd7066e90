#pragma once

#include "store/Store.h"

#include <QString>

#include <memory>

// A fresh keyed database with the whole schema (no seed rows) at dir/LocalRes.dll.
std::unique_ptr<Store> makeTestStore(const QString &dir, const QString &key = QStringLiteral("Test_Key_1234"));
