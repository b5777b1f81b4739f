/*
 * Defines the all-false unsupported value and a hash over all seven flags, so capabilities that
 * compare equal also hash alike.
 */
#include "providers/ProviderCapabilities.h"

namespace tallyvane {

const ProviderCapabilities ProviderCapabilities::unsupported {};

size_t qHash(const ProviderCapabilities &capabilities, size_t seed) noexcept
{
    return qHashMulti(seed, capabilities.historicalUsage, capabilities.cost, capabilities.shortWindow,
        capabilities.longWindow, capabilities.remainingRequests, capabilities.remainingTokens,
        capabilities.resetTimestamps);
}

} // namespace tallyvane
