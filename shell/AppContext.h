#pragma once

#include "store/DeploymentSettings.h"

#include <QString>

class ActivityLog;
class Prompt;
class Store;

// The logged-in account; filled once by the login, holds no password.
struct SessionInfo {
    QString LoginCode;
    QString UserName;
    QString ClassType;
};

// The program-wide values, owned by main and handed to every window that needs them.
struct AppContext {
    QString AppDir;            // folder of the executable, no trailing separator
    QString ExportDir;         // always ends with "/" once loaded
    QString CompressorProgram; // "7za" unless configured
    SessionInfo Session;
    DeploymentSettings deployment;

    Store *store = nullptr;
    Prompt *prompt = nullptr;
    ActivityLog *activityLog = nullptr; // the log the main window shows, when there is one
};
