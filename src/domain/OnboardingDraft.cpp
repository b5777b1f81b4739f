/*
 * Turns an OnboardingDraft's raw fields into the values account creation uses: a label that is
 * never blank, whether any manual limit was given, and reset instants that count only when their
 * mode is setTime.
 */
#include "domain/OnboardingDraft.h"

namespace tallyvane {

QString OnboardingDraft::normalizedLabel() const
{
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return shortName(provider) + QStringLiteral(" \u00B7 Personal");
}

bool OnboardingDraft::hasManualAllowance() const
{
    // Only limits count here; a used amount without any limit does not make an allowance.
    return manualShortLimit.has_value() || manualWeeklyLimit.has_value();
}

std::optional<Instant> OnboardingDraft::shortResetAt() const
{
    if (manualShortResetMode != OnboardingResetMode::setTime)
        return std::nullopt;
    return manualShortReset;
}

std::optional<Instant> OnboardingDraft::weeklyResetAt() const
{
    if (manualWeeklyResetMode != OnboardingResetMode::setTime)
        return std::nullopt;
    return manualWeeklyReset;
}

} // namespace tallyvane
