/*
 * Builds one MainWindowController over the app fixture's store, settings, clock and notifier for
 * each test, and drops it on teardown. Also offers a wait that pumps events until no refresh is in
 * flight.
 */
#include "workspace/WorkspaceFixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tallyvane::test {

void WorkspaceFixture::SetUp()
{
    ASSERT_TRUE(m_store);
    m_controller = std::make_unique<MainWindowController>(*m_store, *m_settings, m_clock, m_notifier);
}

void WorkspaceFixture::TearDown()
{
    m_controller.reset();
}

std::shared_ptr<ProviderAccount> WorkspaceFixture::addAccount(AIProvider provider, ConnectionMode mode, bool sample)
{
    return addAccount(account(provider).mode(mode).sample(sample));
}

bool WorkspaceFixture::waitForRefreshes(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // Each pass runs a nested loop that ends on the next refreshFinished or after 50 ms. The
    // deadline is therefore checked at least that often, even when no signal comes.
    while (!m_controller->refresh().refreshingIDs().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QObject::connect(&m_controller->refresh(), &RefreshCoordinator::refreshFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace tallyvane::test
