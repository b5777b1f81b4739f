#pragma once

#include "domain/Instant.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsageSnapshot.h"
#include "providers/HeaderValues.h"
#include "providers/OpenAIRecords.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tallyvane {

// Turns the OpenAI usage and costs answers of one refresh into a snapshot.
class OpenAIUsageAssembly {
public:
    static constexpr QStringView kMissingCeilingWarning
        = u"OpenAI did not include one or more rate-limit ceilings in this response.";
    static constexpr QStringView kNoBucketsWarning = u"The official endpoint returned no usage buckets for this range.";
    static constexpr QStringView kCostsUnavailableWarning
        = u"OpenAI cost data was not available for this range; usage limits remain current.";
    static constexpr QStringView kNoCostAmountsWarning
        = u"OpenAI returned no cost amounts for this range; spend remains unavailable.";
    static constexpr QStringView kMixedCurrencyWarning
        = u"OpenAI returned a non-USD or mixed cost currency; spend was not combined.";
    // A sum beyond the largest number is left out, and the snapshot says which figure is missing.
    static constexpr QStringView kRequestsOverflowWarning
        = u"OpenAI returned request counts too large to add up; request totals remain unavailable.";
    static constexpr QStringView kTokensOverflowWarning
        = u"OpenAI returned token counts too large to add up; token totals remain unavailable.";
    static constexpr QStringView kSpendOverflowWarning
        = u"OpenAI returned cost amounts too large to add up; spend remains unavailable.";

    // The snapshot of a usage answer, its headers read at `capturedAt`, and the costs answer (absent when the costs
    // request failed). Sums that overflow are left out rather than stored as infinity, each kind with its warning.
    static UsageSnapshot snapshot(const OpenAIUsageResponse &usage, const HeaderValues &headers, Instant capturedAt,
        const std::optional<OpenAICostResponse> &costs);

    // One summary per model and agent, ordered by name as a person reads a list (case ignored, digit runs by value).
    // Their window ids hold the model and the agent joined by U+001F.
    static std::vector<UsageModelSummary> modelSummaries(const OpenAIUsageResponse &usage);

    // The distinct model names of the results, in code-point order, joined with ", ".
    static QString modelList(const OpenAIUsageResponse &usage);
    // The names without duplicates, in code-point order (case-sensitive, no locale), joined with ", ".
    static QString joinedModelNames(QStringList names);
};

} // namespace tallyvane
