/*
 * Checks the editor's manual allowance fields and turns them into usage windows through
 * ManualAllowance, using this editor's window ids and labels. `windows` checks the reset times
 * first, then each pair's numbers, and returns either a refusal sentence or the windows. Callers
 * pass those windows on to `snapshot`, or to `apply`, which stores them on a ProviderAccount
 * together with a status. `windows`, `snapshot` and `apply` all use the single set of texts from
 * `texts()`.
 */
#include "workspace/editor/ManualAllowanceRule.h"

#include "domain/ManualAllowance.h"
#include "domain/NumberText.h"
#include "store/ProviderAccount.h"
#include "workspace/editor/EditorForm.h"

#include <cmath>
#include <utility>

namespace tallyvane {

const QString ManualAllowanceRule::kShortResetPassed
    = QStringLiteral("Short-term reset time has passed. Choose a future time or turn off the reset.");
const QString ManualAllowanceRule::kWeeklyResetPassed
    = QStringLiteral("Weekly reset time has passed. Choose a future time or turn off the reset.");
const QString ManualAllowanceRule::kShortNumbers
    = QStringLiteral("Short-term limit and used values must be finite numbers, with a limit greater than zero.");
const QString ManualAllowanceRule::kWeeklyNumbers
    = QStringLiteral("Weekly limit and used values must be finite numbers, with a limit greater than zero.");

namespace {

// Keeps a limit of 0 out while letting tiny positive limits through; used amounts have a minimum
// of 0 instead.
constexpr double kMinimumLimit = 0.000001;

// The editor's names for the manual windows.
const ManualAllowance::Texts &texts()
{
    // A function-local static, built on first use and shared by every call.
    static const ManualAllowance::Texts editorTexts { QStringLiteral("manual-short"), QStringLiteral(" / short term"),
        QStringLiteral("manual-weekly"), QStringLiteral(" / weekly"),
        QStringLiteral("Only one manual horizon is configured.") };
    return editorTexts;
}

// Holds references into the form, so it is valid only during the `windows` call that builds it.
struct TypedWindow {
    const QString &limit;
    const QString &used;
    bool hasReset;
    Instant reset;
};

bool hasInput(const TypedWindow &typed)
{
    return !typed.limit.trimmed().isEmpty() || !typed.used.trimmed().isEmpty();
}

bool unread(const QString &text)
{
    // Separates text that is no number from a number out of range. For example, "-1" reads as a
    // number, so it gets no hint about the number form, while "abc" does.
    return !text.trimmed().isEmpty() && !NumberText::parseTyped(text).has_value();
}

// The window's sentence, followed by how numbers are typed here when one of its texts is no number at all.
QString refusal(const QString &sentence, const TypedWindow &typed)
{
    if (unread(typed.limit) || unread(typed.used))
        return sentence + QLatin1Char(' ') + NumberText::expectedForm();
    return sentence;
}

ManualAllowance::Entry entry(std::optional<double> used, std::optional<double> limit, const TypedWindow &typed)
{
    // A reset time is passed on only when the reset is switched on; the note records whether it
    // was given.
    return { used, limit, typed.hasReset ? std::optional<Instant>(typed.reset) : std::nullopt,
        typed.hasReset ? QStringLiteral("Manual value") : QStringLiteral("Manual value \u00B7 reset not provided") };
}

} // namespace

std::optional<double> ManualAllowanceRule::validNumber(const QString &text, double minimum)
{
    const std::optional<double> value = NumberText::parseTyped(text);
    // For example, "0" with the minimum limit is refused, while "0" with a minimum of 0 gives 0.
    if (!value || !std::isfinite(*value) || *value < minimum)
        return std::nullopt;
    return value;
}

std::variant<QString, std::vector<UsageWindow>> ManualAllowanceRule::windows(const EditorForm &form, Instant now)
{
    const TypedWindow shortTerm { form.manualShortLimit, form.manualShortUsed, form.manualShortHasReset,
        form.manualShortReset };
    const TypedWindow weekly { form.manualWeeklyLimit, form.manualWeeklyUsed, form.manualWeeklyHasReset,
        form.manualWeeklyReset };

    // A reset exactly at `now` counts as passed. The reset checks come before the number checks,
    // so a past time is reported even when the numbers are also wrong.
    if (shortTerm.hasReset && shortTerm.reset <= now)
        return kShortResetPassed;
    if (weekly.hasReset && weekly.reset <= now)
        return kWeeklyResetPassed;

    const auto pair = [](const TypedWindow &typed) {
        return std::pair { validNumber(typed.limit, kMinimumLimit), validNumber(typed.used, 0.0) };
    };
    const auto [shortLimit, shortUsed] = pair(shortTerm);
    // For example, limit "10" with an empty used amount counts as input but has no used number, so
    // it is refused; both fields empty skips the check.
    if (hasInput(shortTerm) && (!shortLimit || !shortUsed))
        return refusal(kShortNumbers, shortTerm);
    const auto [weeklyLimit, weeklyUsed] = pair(weekly);
    if (hasInput(weekly) && (!weeklyLimit || !weeklyUsed))
        return refusal(kWeeklyNumbers, weekly);
    // A pair without input has neither number, so it makes no window.
    return ManualAllowance::windows(
        form.manualUnit, entry(shortUsed, shortLimit, shortTerm), entry(weeklyUsed, weeklyLimit, weekly), texts());
}

UsageSnapshot ManualAllowanceRule::snapshot(const std::vector<UsageWindow> &windows, Instant now)
{
    return ManualAllowance::snapshot(windows, now, texts());
}

void ManualAllowanceRule::apply(ProviderAccount &account, const std::vector<UsageWindow> &windows, Instant now)
{
    // With no window, the old snapshot, history and refresh time are all cleared so no stale
    // figures remain.
    if (windows.empty()) {
        (void)account.setSnapshot(std::nullopt);
        account.setSnapshotHistoryData(std::nullopt);
        account.setLastRefreshAt(std::nullopt);
        account.setSyncState(
            SyncStatus::needsAttention, QStringLiteral("Add at least one manual short-term or weekly allowance"));
        return;
    }
    (void)account.adoptSnapshot(snapshot(windows, now), now);
    // One window gives a partial status; two windows give a current status.
    if (windows.size() == 1)
        account.setSyncState(SyncStatus::partial, QStringLiteral("Manual short-term or weekly allowance updated"));
    else
        account.setSyncState(SyncStatus::current, QStringLiteral("Manual allowances updated"));
}

} // namespace tallyvane
