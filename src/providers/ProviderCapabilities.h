#pragma once

#include <QHashFunctions>

namespace tallyvane {

// What a provider can report for an account.
struct ProviderCapabilities {
    bool historicalUsage = false;
    bool cost = false;
    bool shortWindow = false;
    bool longWindow = false;
    bool remainingRequests = false;
    bool remainingTokens = false;
    bool resetTimestamps = false;

    bool operator==(const ProviderCapabilities &) const = default;

    // Nothing can be reported.
    static const ProviderCapabilities unsupported;
};

size_t qHash(const ProviderCapabilities &capabilities, size_t seed = 0) noexcept;

} // namespace tallyvane
