#pragma once

#include <QString>

#include <functional>

class MainWindow;
class Prompt;

// The program's sessions on the installation appDir: start-up and login, the main window until
// it closes, and, when the restore window chose a copy, the replacement of the store while no
// window holds it, its outcome told through prompt, and a fresh login. prepare, when given, sees
// every main window before its start-up (tests replace the login). Gives the exit status.
int runSessions(const QString &appDir, Prompt &prompt, const std::function<void(MainWindow &)> &prepare = {});
