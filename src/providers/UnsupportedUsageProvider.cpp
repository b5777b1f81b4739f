/*
 * Refuses every operation: validate and fetchUsage each throw UsageProviderError::unsupported with
 * kSentence, and only the provider kind given at construction is reported.
 */
#include "providers/UnsupportedUsageProvider.h"

#include "providers/UsageProviderError.h"

namespace tallyvane {

UnsupportedUsageProvider::UnsupportedUsageProvider(AIProvider provider)
    : m_provider(provider)
{
}

AIProvider UnsupportedUsageProvider::provider() const
{
    return m_provider;
}

QCoro::Task<ProviderCapabilities> UnsupportedUsageProvider::validate(std::shared_ptr<ProviderAccount> /*account*/)
{
    throw UsageProviderError::unsupported(kSentence.toString());
    // Never reached; the co_return is what makes this body a coroutine that yields a task.
    co_return ProviderCapabilities::unsupported;
}

QCoro::Task<UsageSnapshot> UnsupportedUsageProvider::fetchUsage(
    std::shared_ptr<ProviderAccount> /*account*/, DateInterval /*range*/)
{
    throw UsageProviderError::unsupported(kSentence.toString());
    co_return UsageSnapshot {};
}

} // namespace tallyvane
