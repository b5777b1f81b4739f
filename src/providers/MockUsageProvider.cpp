/*
 * Produces sample usage locally. Validation reports cost and remaining requests and tokens only
 * for OpenAI, and each fetch waits at least kDelay before building a snapshot at the clock's
 * current time.
 */
#include "providers/MockUsageProvider.h"

#include "domain/MockDataFactory.h"
#include "store/ProviderAccount.h"

#include <QCoroTimer>
#include <QTimer>

namespace tallyvane {

MockUsageProvider::MockUsageProvider(AIProvider provider, ProviderContext context)
    : m_provider(provider)
    , m_context(std::move(context))
{
}

AIProvider MockUsageProvider::provider() const
{
    return m_provider;
}

QCoro::Task<ProviderCapabilities> MockUsageProvider::validate(std::shared_ptr<ProviderAccount> /*account*/)
{
    const bool openAI = m_provider == AIProvider::openAI;
    co_return ProviderCapabilities { .historicalUsage = true,
        .cost = openAI,
        .shortWindow = true,
        .longWindow = true,
        .remainingRequests = openAI,
        .remainingTokens = openAI,
        .resetTimestamps = true };
}

QCoro::Task<UsageSnapshot> MockUsageProvider::fetchUsage(
    std::shared_ptr<ProviderAccount> account, DateInterval /*range*/)
{
    // A precise timer: a coarse one may fire a few milliseconds early, and the pause is a promised minimum.
    QTimer pause;
    pause.setTimerType(Qt::PreciseTimer);
    pause.setSingleShot(true);
    // The timer is started before the co_await, which resumes this coroutine when the single shot
    // fires.
    pause.start(kDelay);
    co_await pause;
    // The snapshot follows the account's own id and provider, not the provider this object was
    // built for.
    co_return MockDataFactory::snapshot(account->id(), account->provider(), m_context.clock->now());
}

} // namespace tallyvane
