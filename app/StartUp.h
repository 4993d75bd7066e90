#pragma once

#include "store/legacy/LegacyImport.h"

#include <QString>

#include <memory>

class Store;
struct AppContext;

// Reads AppDir/deployment.ini into ctx.deployment and opens AppDir/LocalRes.dll with its key; the
// store must be writable and hold the tables the program needs. An Access LocalRes.dll of the
// program this one replaces is converted first (askLogin, when its database password differs).
// Any failure gives nullptr, with its reason in the day's log and on standard error (the caller
// tells the operator); the database file is never created.
std::unique_ptr<Store> OpenStore(AppContext &ctx, const LegacyLoginAsk &askLogin = {});

// Why no change could be saved in the store (file or folder not writable); empty when it can.
QString storeWriteProblem(const Store &store, const QString &appDir);

// ExportDir and CompressorProgram from config, with their in-memory fallbacks (never written back).
// An 导出目录 that is another installation's default export folder (a copied installation)
// becomes this installation's default, in memory and in config.
void LoadSettings(AppContext &ctx);
