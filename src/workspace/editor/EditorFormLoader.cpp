/*
 * Builds the editor's starting form, either from an existing account or with a new account's
 * defaults. `load` copies the account's own fields, turns its agent budgets into editable text,
 * then picks a renewal date and fills the two manual allowance windows from the account's
 * snapshot. Times that are missing fall back to `now`, so every date picker always holds a value.
 * For a null account, only the sample-data flag comes from the settings; the other fields keep
 * EditorForm's defaults or the defaults worked out here.
 */
#include "workspace/editor/EditorFormLoader.h"

#include "domain/NumberText.h"
#include "platform/UserSettings.h"
#include "store/ProviderAccount.h"
#include "workspace/editor/AgentBudgetLines.h"

#include <cmath>

namespace tallyvane {

namespace {

// An absent amount shows as an empty field, not "0", so the editor can tell an unset value from a
// zero.
QString amountText(const std::optional<double> &amount)
{
    return amount ? NumberText::formatTyped(*amount) : QString();
}

struct SeedWindows {
    std::optional<UsageWindow> shortTerm;
    std::optional<UsageWindow> weekly;
};

// The short-term seed falls back to the snapshot's first window of any horizon; the weekly one has no fallback.
SeedWindows seedWindows(const std::optional<UsageSnapshot> &snapshot)
{
    SeedWindows seeds;
    if (!snapshot)
        return seeds;
    const std::vector<UsageWindow> shortTerm = snapshot->shortTermWindows();
    if (!shortTerm.empty())
        seeds.shortTerm = shortTerm.front();
    else if (!snapshot->windows.empty())
        seeds.shortTerm = snapshot->windows.front();
    const std::vector<UsageWindow> weekly = snapshot->weeklyWindows();
    if (!weekly.empty())
        seeds.weekly = weekly.front();
    return seeds;
}

// Writes all four fields of one window into the form. With no seed, both texts are empty and the
// reset is off.
void loadWindow(
    const std::optional<UsageWindow> &seed, Instant now, QString &limit, QString &used, Instant &reset, bool &hasReset)
{
    limit = seed ? amountText(seed->limit) : QString();
    used = seed ? amountText(seed->used) : QString();
    hasReset = seed && seed->resetAt.has_value();
    // The reset time falls back to `now` so the picker starts at the present time when the reset
    // is off; `hasReset` alone says whether the time counts.
    reset = hasReset ? *seed->resetAt : now;
}

} // namespace

Instant EditorFormLoader::renewalDefault(Instant now)
{
    const Instant shifted = addingCalendarMonths(now, 1);
    // A month shift that gives a non-finite time, such as NaN, is not used as a date.
    return std::isfinite(shifted) ? shifted : now;
}

EditorForm EditorFormLoader::load(const ProviderAccount *account, const UserSettings &settings, Instant now)
{
    EditorForm form;
    if (account) {
        form.provider = account->provider();
        form.label = account->label();
        form.accountKind = account->accountKind();
        form.planName = account->planName();
        form.detectedMetadata = account->detectedMetadata();
        form.identityDetail = account->identityDetail().value_or(QString());
        form.modelScope = account->modelScope().value_or(QString());
        form.agentScope = account->agentScope().value_or(QString());
        form.agentRosterText = account->agentRosterText().value_or(QString());
        form.agentBudgetText = AgentBudgetLines::format(account->agentBudgets());
        // An account with no agent count shows "0", the same as EditorForm's default.
        form.agentCount = QString::number(account->agentCount().value_or(0));
        form.connectionMode = account->connectionMode();
        form.sampleDataEnabled = account->sampleDataEnabled();
    } else {
        // Only a new account takes the sample-data choice from settings; it stays on when the
        // setting is unset or unreadable.
        form.sampleDataEnabled = settings.boolValue(UserSettings::kUseSampleDataByDefault).value_or(true);
    }

    const std::optional<Instant> renewal = account ? account->renewalDate() : std::nullopt;
    form.hasRenewalDate = renewal.has_value();
    // The date is filled even without a renewal so the picker has a value; `hasRenewalDate`
    // decides whether it is kept.
    form.renewalDate = renewal ? *renewal : renewalDefault(now);

    // The unit follows the short-term seed. Without one, a consumer account gets messages, and an
    // API account or a new account gets requests.
    const SeedWindows seeds = seedWindows(account ? account->snapshot() : std::nullopt);
    if (seeds.shortTerm)
        form.manualUnit = seeds.shortTerm->unit;
    else
        form.manualUnit
            = account && account->accountKind() == AccountKind::consumer ? UsageUnit::messages : UsageUnit::requests;
    // The two windows load independently. For example, a snapshot whose only window has another
    // horizon fills the short-term fields from that window and leaves the weekly fields empty.
    loadWindow(seeds.shortTerm, now, form.manualShortLimit, form.manualShortUsed, form.manualShortReset,
        form.manualShortHasReset);
    loadWindow(seeds.weekly, now, form.manualWeeklyLimit, form.manualWeeklyUsed, form.manualWeeklyReset,
        form.manualWeeklyHasReset);
    return form;
}

} // namespace tallyvane
