#pragma once

#include "domain/Instant.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tallyvane {

struct EditorForm;
class ProviderAccount;

// Turns the editor's typed manual allowances into the windows "manual-short" and "manual-weekly", checking them
// first. The unit, limits, used amounts and reset times come from the form as typed.
class ManualAllowanceRule {
public:
    ManualAllowanceRule() = delete;

    static const QString kShortResetPassed;
    static const QString kWeeklyResetPassed;
    static const QString kShortNumbers;
    static const QString kWeeklyNumbers;

    // The number check of the manual fields: the whole text as a number typed in the user's locale (no trimming),
    // finite and not below `minimum`.
    static std::optional<double> validNumber(const QString &text, double minimum);

    // The first failing check's sentence (reset times first, then the short-term and the weekly numbers), or the
    // zero to two windows, short-term first. A pair with nothing typed gives no window. A numbers sentence ends with
    // the form numbers take in the user's locale when a text of the pair is no number at all.
    static std::variant<QString, std::vector<UsageWindow>> windows(const EditorForm &form, Instant now);

    // The one-point snapshot of source manual built from one or two windows.
    static UsageSnapshot snapshot(const std::vector<UsageWindow> &windows, Instant now);

    // Gives the account its manual snapshot, history entry, refresh time and status; with no window it clears the
    // snapshot, the history and the refresh time and asks for an allowance.
    static void apply(ProviderAccount &account, const std::vector<UsageWindow> &windows, Instant now);
};

} // namespace tallyvane
