/*
 * Serves usage the operator entered by hand. Validation always reports short and long windows with
 * reset times, and a fetch republishes the account's stored snapshot.
 */
#include "providers/ManualUsageProvider.h"

#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"

namespace tallyvane {

ManualUsageProvider::ManualUsageProvider(AIProvider provider, ProviderContext context)
    : m_provider(provider)
    , m_context(std::move(context))
{
}

AIProvider ManualUsageProvider::provider() const
{
    return m_provider;
}

QCoro::Task<ProviderCapabilities> ManualUsageProvider::validate(std::shared_ptr<ProviderAccount> /*account*/)
{
    co_return ProviderCapabilities { .historicalUsage = false,
        .cost = false,
        .shortWindow = true,
        .longWindow = true,
        .remainingRequests = false,
        .remainingTokens = false,
        .resetTimestamps = true };
}

QCoro::Task<UsageSnapshot> ManualUsageProvider::fetchUsage(
    std::shared_ptr<ProviderAccount> account, DateInterval /*range*/)
{
    std::optional<UsageSnapshot> snapshot = account->snapshot();
    // With no stored snapshot there is nothing to report, so the fetch fails as unsupported with a
    // sentence saying what to add.
    if (!snapshot)
        throw UsageProviderError::unsupported(kNoSnapshotSentence.toString());
    snapshot->source = UsageSource::manual;
    // The stored capture time is replaced by the context clock's current time, while the limits
    // and figures are left as entered.
    snapshot->capturedAt = m_context.clock->now();
    co_return *snapshot;
}

} // namespace tallyvane
