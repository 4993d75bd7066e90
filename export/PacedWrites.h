#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

class Store;

// Writes that would hold the store for long (the selection marks, the change records a package
// takes) run on a writing connection of their own, off the window's thread, in short
// transactions with a pause after each. A save in the window meanwhile waits in the store's busy
// handler for one step at most: during its first 150 ms of waiting that handler retries at least
// every 50 ms, so it always finds the pause.
//
// write(i) is called for i = 0 .. count - 1 in order, as many per transaction as fit into one
// step. false when write gives false, a transaction cannot begin or commit (that transaction is
// rolled back, the ones before it stay) or stop is set (checked between steps).
bool writePaced(Store &store, qsizetype count, const std::function<bool(qsizetype)> &write,
                const std::atomic<bool> *stop = nullptr);
