#pragma once

#include <optional>

namespace tallyvane {

// Remaining, progress and over-limit arithmetic shared by the windows and the views. Missing numbers stay missing:
// nothing here turns an unreported amount into zero.
class QuotaMath {
public:
    QuotaMath() = delete;

    // The provider's own remaining amount wins; otherwise limit - used, unclamped (negative means over the limit).
    static std::optional<double> remaining(
        std::optional<double> used, std::optional<double> limit, std::optional<double> reportedRemaining);

    // used / limit clamped to [0, 1]; absent unless both are present and the limit is positive.
    static std::optional<double> progress(std::optional<double> used, std::optional<double> limit);

    // Strictly above the limit; no test of the limit's sign.
    static bool isOverLimit(std::optional<double> used, std::optional<double> limit);
};

} // namespace tallyvane
