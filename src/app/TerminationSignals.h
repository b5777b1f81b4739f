#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tallyvane {

// Ends the app through its normal quit path on SIGTERM (a session's logout), SIGINT (Ctrl+C in a terminal) and SIGHUP
// (a closed terminal), so what the app still holds is saved. The handler only writes the signal's number to a socket
// pair; the event loop reads it and runs `quit`. One at a time; the default handlers return when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Catches the signals from now on, before there is an event loop or anything to save: a signal that comes
    // meanwhile waits in the socket pair for the next TerminationSignals, which runs its quit once the event loop
    // does. Also unblocks them, should the app have been started with them blocked. Needs no application object;
    // false when the signals keep their default action.
    static bool catchEarly();
    // Runs `attempt` with the signals caught. When it answers true they stay caught, as after catchEarly, and one
    // that came meanwhile waits for the quit path; when it answers false they take their former action again, and
    // one that came meanwhile takes it now. So a step and the catching that follows it are one: no signal finds the
    // step done and the signals not yet caught. Answers what `attempt` answered.
    static bool catchIf(const std::function<bool()> &attempt);

    explicit TerminationSignals(std::function<void()> quit, QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the socket pair or a handler could not be set up; the signals then keep their default action.
    bool isInstalled() const { return m_installed; }

private:
    static void handle(int signalNumber);
    void received();

    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace tallyvane
