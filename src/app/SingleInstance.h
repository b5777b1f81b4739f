#pragma once

#include "store/StorePath.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace tallyvane {

// One running copy of the app per store. The copy that opens a store holds an exclusive `flock` on a file beside it
// (the kernel drops it when the process ends, however it ends) and listens on a local socket named from the app id
// and the store's real path, in a folder only the user can enter; a later launch on the same store finds the lock
// taken and asks that copy, through the socket, to show its window instead of opening the store a second time. The
// running copy answers only launches of its own user.
//
// A lock file of another user's is refused where another user could have put it, in a folder that group or others
// may write; in a folder only its owner may write it is the user's own, whatever owner the file system shows (NFS
// with root squashed, sshfs without its ids mapped).
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This copy holds the store.
        held,
        // Another copy holds it and was asked to show its window.
        shown,
        // Another copy holds it and did not answer.
        unreachable,
        // The lock file cannot be taken as the user's own lock, or cannot be made beside the store: the store is not
        // opened (refusalMessage says why).
        refused,
    };

    // How long a later launch waits for a running copy's socket to appear and for its answer. The answer may wait
    // for the running copy's start-up to end (a large store's first load or move to a new layout included), as its
    // event loop only then runs. A copy that drops the request unanswered is ending (a long quit save): its lock is
    // tried again, for up to both waits in all.
    static constexpr int kConnectWaitMs = 3000;
    static constexpr int kAnswerWaitMs = 15000;

    // `storePath` names the lock and the socket; the store is then opened by the same path.
    explicit SingleInstance(StorePath storePath, QObject *parent = nullptr);
    // Stops listening, then lets go of the lock.
    ~SingleInstance() override;

    // What becomes of SIGTERM, SIGINT and SIGHUP while the store is claimed: left as they are, or caught from the
    // moment the lock is taken (TerminationSignals::catchIf), so a copy that holds the store always ends through its
    // quit path, its socket and lock removed; until then they keep their action, so a launch that waits for the
    // running copy is ended by them at once.
    enum class Signals { left, caughtOnceHeld };

    // Takes the store, or hands over to the copy that holds it. Called once, before the store is opened.
    Claim claim(Signals termination = Signals::left);
    // What a later launch's request runs in the copy that holds the store: it answers whether a window was shown.
    // When none was, the request is dropped unanswered, which the launch takes for a copy that is ending.
    void setShowHandler(std::function<bool()> handler);

    // The line to print when the copy that holds the store did not answer.
    QString inUseMessage() const;
    // The line to print when the lock file could not be taken: it names the file, or the folder it cannot be made
    // in, and why.
    QString refusalMessage() const { return m_refusal; }

    // The real path of the store at `storePath` (StorePath::resolve), which names the lock and the socket.
    static QString canonicalPath(const QString &storePath);
    static QString lockPath(const QString &storePath);
    // The local socket's path: the app id and a hash of the store's real path, in the user's own socket folder;
    // empty when the user has none.
    static QString serverName(const QString &storePath);

private:
    enum class Lock { taken, busy, refused };
    enum class Answer { shown, dropped, none };

    Lock takeLock();
    Lock refuse(const QString &reason);
    // The lock file cannot be kept beside the store: its folder `problem` ("cannot be written (…)").
    Lock refuseFolder(const QString &problem);
    Answer askToShow() const;
    void listen();
    void serve();

    StorePath m_storePath;
    QString m_lockPath;
    QString m_serverName;
    QString m_refusal;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    std::function<bool()> m_showHandler;
};

} // namespace tallyvane
