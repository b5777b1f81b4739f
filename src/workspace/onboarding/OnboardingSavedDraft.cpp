/*
 * Converts the wizard's fields to and from the form the settings keep. `of` copies the fields as
 * they are: enums become raw values, the two reset instants become seconds since 1970, and today's
 * number locale is recorded beside the four typed texts. `restoreInto` undoes this field by field:
 * an unreadable raw value is skipped, a number typed under another locale is rewritten for
 * today's, and the saved page is pulled back into the range provider to connection.
 */
#include "workspace/onboarding/OnboardingSavedDraft.h"

#include "domain/DisplayFormatters.h"
#include "domain/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

// The saved times count from 1970, the way the settings have always kept them; instants count from 2001.
double unixSeconds(Instant instant)
{
    // Adding here and subtracting in instantFromUnix uses the same offset, so a saved reset time
    // comes back as the instant it was.
    return instant + kReferenceDateUnixOffset;
}

Instant instantFromUnix(double seconds)
{
    return seconds - kReferenceDateUnixOffset;
}

// A number typed under `typedUnder` as today's number locale writes it, so it reads back as the same value.
QString retyped(const QString &text, const QString &typedUnder)
{
    // An empty locale (a draft saved before the locale was kept) or an unchanged one keeps the
    // text exactly as typed.
    if (typedUnder.isEmpty() || typedUnder == DisplayFormatters::numberLocaleName())
        return text;
    // Read as the wizard reads it: trimmed.
    const std::optional<double> value = NumberText::parseTyped(text.trimmed(), typedUnder);
    // When parsing fails or gives infinity or NaN, the typed text is put back unchanged, so
    // nothing the user typed is lost.
    return value && std::isfinite(*value) ? NumberText::formatTyped(*value) : text;
}

} // namespace

OnboardingSavedDraft OnboardingSavedDraft::of(const OnboardingFields &fields, OnboardingPage page)
{
    OnboardingSavedDraft draft;
    draft.label = fields.label;
    draft.provider = rawValue(fields.provider);
    draft.mode = rawValue(fields.connectionMode);
    draft.shortUsed = fields.shortUsed;
    draft.shortLimit = fields.shortLimit;
    draft.weeklyUsed = fields.weeklyUsed;
    draft.weeklyLimit = fields.weeklyLimit;
    draft.manualUnit = rawValue(fields.manualUnit);
    draft.shortResetMode = rawValue(fields.shortResetMode);
    draft.weeklyResetMode = rawValue(fields.weeklyResetMode);
    draft.shortResetTime = unixSeconds(fields.shortResetDate);
    draft.weeklyResetTime = unixSeconds(fields.weeklyResetDate);
    draft.page = pageNumber(page);
    // Kept so restoreInto can tell whether the four texts need rewriting for another locale.
    draft.numberLocale = DisplayFormatters::numberLocaleName();
    return draft;
}

OnboardingPage OnboardingSavedDraft::restoreInto(OnboardingFields &fields) const
{
    // The provider must come first. It sets the default unit, which a valid saved unit then
    // replaces, and the key-mode rule below reads fields.provider.
    if (const std::optional<AIProvider> saved = fromRaw<AIProvider>(provider)) {
        fields.provider = *saved;
        fields.manualUnit = OnboardingFields::defaultUnit(*saved);
    }
    fields.label = label;
    fields.shortUsed = retyped(shortUsed, numberLocale);
    fields.shortLimit = retyped(shortLimit, numberLocale);
    fields.weeklyUsed = retyped(weeklyUsed, numberLocale);
    fields.weeklyLimit = retyped(weeklyLimit, numberLocale);
    if (const std::optional<UsageUnit> unit = fromRaw<UsageUnit>(manualUnit))
        fields.manualUnit = *unit;
    if (const std::optional<OnboardingResetMode> reset = fromRaw<OnboardingResetMode>(shortResetMode))
        fields.shortResetMode = *reset;
    if (const std::optional<OnboardingResetMode> reset = fromRaw<OnboardingResetMode>(weeklyResetMode))
        fields.weeklyResetMode = *reset;
    // Not-a-number fails both comparisons and restores nothing, like 0.
    if (shortResetTime > 0)
        fields.shortResetDate = instantFromUnix(shortResetTime);
    if (weeklyResetTime > 0)
        fields.weeklyResetDate = instantFromUnix(weeklyResetTime);
    // If the saved provider was unreadable, the provider already in the fields decides whether a
    // saved key mode is allowed.
    if (const std::optional<ConnectionMode> saved = fromRaw<ConnectionMode>(mode)) {
        // A key connection exists only for OpenAI.
        if (*saved != ConnectionMode::apiKey || fields.provider == AIProvider::openAI)
            fields.connectionMode = *saved;
    }
    // Any page below provider or above connection is pulled to the nearer end. So a draft saved on
    // welcome or ready resumes on provider or connection.
    const qint64 clamped
        = std::clamp<qint64>(page, pageNumber(OnboardingPage::provider), pageNumber(OnboardingPage::connection));
    return static_cast<OnboardingPage>(clamped);
}

} // namespace tallyvane
