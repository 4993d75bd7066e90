#pragma once

#include <QString>

struct AppContext;

// When the store's file was removed or replaced while the program ran, what the session saved
// lives only in the open connection: a proven copy of it goes into the backup folder, where the
// restore finds it. The line for the operator (logged to the pane and the day log) says where
// the copy is, or why there is none; empty when the store's file is still the one opened.
QString keepReplacedStore(const AppContext &ctx);
