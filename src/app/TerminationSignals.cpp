#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tallyvane {

namespace {

constexpr std::array<int, 3> kSignals = { SIGTERM, SIGINT, SIGHUP };

// Written by the handler, read by the event loop.
int s_sockets[2] = { -1, -1 };
// Whether every handler is in place.
bool s_caught = false;
// Whether a TerminationSignals reads the sockets.
bool s_listening = false;

} // namespace

bool TerminationSignals::catchEarly()
{
    if (s_sockets[0] != -1)
        return s_caught;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_sockets) != 0) {
        s_sockets[0] = s_sockets[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    s_caught = true;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : kSignals) {
        s_caught = ::sigaction(signalNumber, &action, nullptr) == 0 && s_caught;
        sigaddset(&blocked, signalNumber);
    }
    // A handler for a blocked signal never runs; one that is pending runs now and waits in the sockets.
    s_caught = ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr) == 0 && s_caught;
    return s_caught;
}

TerminationSignals::TerminationSignals(std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    if (s_listening)
        return;
    const bool caught = catchEarly();
    if (s_sockets[0] == -1)
        return;
    s_listening = true;
    m_notifier = new QSocketNotifier(s_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);
    m_installed = caught;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(s_sockets[0]);
    ::close(s_sockets[1]);
    s_sockets[0] = s_sockets[1] = -1;
    s_caught = false;
    s_listening = false;
}

void TerminationSignals::handle(int signalNumber)
{
    // Only what is safe in a signal handler: one write, its result of no use here.
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_sockets[0], &byte, 1);
}

void TerminationSignals::received()
{
    char byte = 0;
    if (::read(s_sockets[1], &byte, 1) != 1)
        return;
    if (m_quit)
        m_quit();
}

} // namespace tallyvane
