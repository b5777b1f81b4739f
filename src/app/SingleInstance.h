#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace tallyvane {

// One running copy of the app per store. The copy that opens a store holds an exclusive `flock` on a file beside it
// (the kernel drops it when the process ends, however it ends) and listens on a user-private local socket named from
// the app id and the store's path; a later launch on the same store finds the lock taken and asks that copy, through
// the socket, to show its window instead of opening the store a second time.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This copy holds the store (or the platform has no lock to offer, and the store decides for itself).
        held,
        // Another copy holds it and was asked to show its window.
        shown,
        // Another copy holds it and did not answer.
        unreachable,
    };

    // How long a later launch waits for a running copy's socket to appear and for its answer. The answer may wait
    // for the running copy's start-up to end (a large store's first load or move to a new layout included), as its
    // event loop only then runs.
    static constexpr int kConnectWaitMs = 3000;
    static constexpr int kAnswerWaitMs = 15000;

    explicit SingleInstance(const QString &storePath, QObject *parent = nullptr);
    // Stops listening, then lets go of the lock.
    ~SingleInstance() override;

    // Takes the store, or hands over to the copy that holds it. Called once, before the store is opened.
    Claim claim();
    // What a later launch's request runs in the copy that holds the store.
    void setShowHandler(std::function<void()> handler);

    // The line to print when the copy that holds the store did not answer.
    QString inUseMessage() const;

    // The store's path with symlinks resolved (its folder's, when the file is not there yet).
    static QString canonicalPath(const QString &storePath);
    static QString lockPath(const QString &storePath);
    // The local socket's name: the app id and a hash of the store's canonical path, in the user's runtime folder.
    static QString serverName(const QString &storePath);

private:
    enum class Lock { taken, busy, unavailable };

    Lock takeLock();
    bool askToShow() const;
    void listen();
    void serve();

    QString m_storePath;
    QString m_canonicalPath;
    QString m_lockPath;
    QString m_serverName;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_showHandler;
};

} // namespace tallyvane
