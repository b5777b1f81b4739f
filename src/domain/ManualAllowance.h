#pragma once

#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageUnit.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// Usage windows from allowances the operator typed, and the one-point snapshot that carries them. The wizard and the
// editor build the same shapes under their own ids, titles and notes, so those texts are passed in.
class ManualAllowance {
public:
    ManualAllowance() = delete;

    // One allowance as entered: a window is made only when both amounts are present.
    struct Entry {
        std::optional<double> used;
        std::optional<double> limit;
        std::optional<Instant> resetAt;
        QString note;
    };

    // The caller's names for the two windows and the warning a single window carries.
    struct Texts {
        QString shortID;
        QString shortTitleSuffix;
        QString weeklyID;
        QString weeklyTitleSuffix;
        QString oneWindowWarning;
    };

    // The unit's title with the first letter of every word upper case and every other letter lower case.
    static QString unitTitle(UsageUnit unit);

    // Zero, one or two windows, short term first. Amounts are taken as they are: callers validate them first.
    static std::vector<UsageWindow> windows(
        UsageUnit unit, const Entry &shortTerm, const Entry &weekly, const Texts &texts);

    // The manual snapshot of one or two windows, captured at `now`, whose history is the single point of the first
    // window's used amount. `windows` must not be empty.
    static UsageSnapshot snapshot(const std::vector<UsageWindow> &windows, Instant now, const Texts &texts);
};

} // namespace tallyvane
