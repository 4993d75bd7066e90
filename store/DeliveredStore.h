#pragma once

#include "store/DeploymentSettings.h"
#include "store/Store.h"

#include <QString>

#include <memory>

// Creates a delivered LocalRes.dll at dbPath: keyed with the settings' DatabasePassword, with
// every table and index and the dictionary and city lists of dataDir (dictionary.txt, city.txt).
// Refuses an existing file and leaves no file behind on a failure; nullptr with error then.
std::unique_ptr<Store> createDeliveredStore(const QString &dbPath, const DeploymentSettings &settings,
                                            const QString &dataDir, QString *error = nullptr);
