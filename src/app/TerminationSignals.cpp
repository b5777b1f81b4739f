#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tallyvane {

namespace {

constexpr std::array<int, 3> kSignals = { SIGTERM, SIGINT, SIGHUP };

// Written by the handler, read by the event loop.
int s_sockets[2] = { -1, -1 };

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> quit, QObject *parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
    if (s_sockets[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(s_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::received);

    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = true;
    for (const int signalNumber : kSignals)
        m_installed = ::sigaction(signalNumber, &action, nullptr) == 0 && m_installed;
}

TerminationSignals::~TerminationSignals()
{
    if (s_sockets[0] == -1 || !m_notifier)
        return;
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(s_sockets[0]);
    ::close(s_sockets[1]);
    s_sockets[0] = s_sockets[1] = -1;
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
