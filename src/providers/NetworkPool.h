#pragma once

#include <QList>
#include <QPointer>

class QNetworkAccessManager;

namespace tallyvane {

// The application's network managers. One manager opens at most six HTTP/1.1 connections to a host and queues the
// rest, so a refresh of many accounts spreads its requests over a few managers; where the server offers HTTP/2, each
// manager's connection carries many requests at once.
//
// Main thread only. Managers are made as requests need them and parented to the application object, and shutDown()
// ends them before the application object goes.
class NetworkPool {
public:
    NetworkPool() = delete;

    // Beyond this many requests in flight a manager queues, so the next request goes to another one.
    static constexpr int kRequestsPerManager = 6;
    static constexpr int kMaxManagers = 12;

    // The manager for the next request: the first with room, else a new one, else the least busy.
    static QNetworkAccessManager &manager();

    // True while shutDown() runs: a request started then (by a task resuming from its aborted request) is refused.
    static bool isShuttingDown();

    // Aborts every request in flight, so each awaiting task resumes with a cancellation and ends, then deletes the
    // managers and their worker threads while the application object still exists. Safe to call at any time; a later
    // request makes new managers.
    static void shutDown();

    // The managers now alive, in the order they were made.
    static QList<QNetworkAccessManager *> managers();
};

} // namespace tallyvane
