#pragma once

#include "domain/Instant.h"
#include "domain/UsageWindow.h"
#include "providers/HeaderValues.h"
#include "providers/OpenAIRecords.h"

#include <vector>

namespace tallyvane {

// The windows the OpenAI connector makes from rate-limit headers and from a project's rate-limit ceilings.
class OpenAIWindows {
public:
    static constexpr const char *kRequestsRateWindowID = "requests-rate-window";
    static constexpr const char *kTokensRateWindowID = "tokens-rate-window";

    // "requests-rate-window" then "tokens-rate-window", from the x-ratelimit-* headers, resets counted from `now`.
    // Both are always made; used is limit minus remaining (unclamped) when both are readable.
    static std::vector<UsageWindow> currentRateWindows(const HeaderValues &headers, Instant now);

    // One window per ceiling the entry reports: requests per minute, tokens per minute, requests per day.
    static std::vector<UsageWindow> rateLimitWindows(const OpenAIProjectRateLimit &entry);
};

} // namespace tallyvane
