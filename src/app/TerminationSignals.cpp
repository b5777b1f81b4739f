#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tallyvane {

namespace {

constexpr std::array<int, 3> kSignals = { SIGTERM, SIGINT, SIGHUP };

// Written by the handler, read by the event loop.
int s_sockets[2] = { -1, -1 };
// Whether every handler is in place for good.
bool s_caught = false;
// Whether a TerminationSignals reads the sockets.
bool s_listening = false;
// The signals' actions before they were caught for an attempt, which they take again should it fail.
std::array<struct sigaction, kSignals.size()> s_former {};
// Set once an attempt has failed: a handler that runs from then on gives its signal its former action.
std::atomic<bool> s_passOn { false };
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

bool openSockets()
{
    if (s_sockets[0] != -1)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_sockets) == 0)
        return true;
    s_sockets[0] = s_sockets[1] = -1;
    return false;
}

// Takes the signal again with its former action: at once for an action that ends the process, once its handler
// returns when called from one (the signal is blocked there until then).
void passOn(int signalNumber)
{
    for (std::size_t index = 0; index < kSignals.size(); ++index) {
        if (kSignals[index] == signalNumber)
            ::sigaction(signalNumber, &s_former[index], nullptr);
    }
    ::raise(signalNumber);
}

} // namespace

bool TerminationSignals::catchEarly()
{
    catchIf([] { return true; });
    return s_caught;
}

bool TerminationSignals::catchIf(const std::function<bool()> &attempt)
{
    if (s_caught || !openSockets())
        return attempt();
    // Whatever an earlier attempt's handlers left there was passed on already.
    char stale = 0;
    while (::recv(s_sockets[1], &stale, 1, MSG_DONTWAIT) == 1) { }
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    s_passOn = false;
    bool installed = true;
    for (std::size_t index = 0; index < kSignals.size(); ++index)
        installed = ::sigaction(kSignals[index], &action, &s_former[index]) == 0 && installed;
    if (attempt()) {
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signalNumber : kSignals)
            sigaddset(&blocked, signalNumber);
        // A handler for a blocked signal never runs; one that is pending runs now and waits in the sockets.
        s_caught = ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr) == 0 && installed;
        return true;
    }
    // Set before the former actions are back and the sockets are read, so a signal that a handler (on any thread)
    // writes after that read is passed on by the handler itself.
    s_passOn = true;
    for (std::size_t index = 0; index < kSignals.size(); ++index)
        ::sigaction(kSignals[index], &s_former[index], nullptr);
    char byte = 0;
    while (::recv(s_sockets[1], &byte, 1, MSG_DONTWAIT) == 1)
        passOn(byte);
    return false;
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
    if (s_passOn)
        passOn(signalNumber);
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
