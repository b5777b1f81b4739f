#pragma once

#include <QString>

namespace tallyvane {

// The folder the running copy's local socket lives in. Only a folder that is the user's own will do: anyone who can
// write to it could take the socket's name first and receive, and answer, every later launch's request.
class SocketFolder {
public:
    SocketFolder() = delete;

    // `XDG_RUNTIME_DIR` when it is the user's own, else a folder of the user's in the temporary folder, made when
    // missing; empty when neither is the user's own (a name left by someone else), and then no socket is served.
    static QString find();
    // The per-user folder in the temporary folder, used without a runtime folder of the user's own, made when
    // missing; empty when it is not the user's own.
    static QString ownFallback();
    // A folder, not a link to one, owned by this user and closed to everyone else.
    static bool isOwn(const QString &path);
};

} // namespace tallyvane
