#include "workspace/onboarding/OnboardingPageRules.h"

#include "domain/OnboardingValidation.h"
#include "providers/UsageProviderError.h"

#include <array>

namespace tallyvane {

namespace {

// A manual field that is filled but cannot be read, or holds a number out of range (a negative used amount, a limit
// of 0 or less), in the window the manual message speaks of: the windows are checked in the message's order, and the
// first one whose entry fails is the one it names. Nothing when that window fails for an empty field or for numbers
// that are each in range (an overage not yet confirmed).
std::optional<OnboardingFocusField> manualFieldToFix(const OnboardingFields &fields)
{
    struct Pair {
        const QString &used;
        const QString &limit;
        OnboardingFocusField usedField;
        OnboardingFocusField limitField;
    };
    const std::array<Pair, 2> pairs { {
        { fields.shortUsed, fields.shortLimit, OnboardingFocusField::shortUsed, OnboardingFocusField::shortLimit },
        { fields.weeklyUsed, fields.weeklyLimit, OnboardingFocusField::weeklyUsed, OnboardingFocusField::weeklyLimit },
    } };
    for (const Pair &pair : pairs) {
        if (pair.used.isEmpty() && pair.limit.isEmpty())
            continue;
        if (pair.used.isEmpty() || pair.limit.isEmpty())
            return std::nullopt;
        const std::optional<double> used = OnboardingValidation::number(pair.used);
        const std::optional<double> limit = OnboardingValidation::number(pair.limit);
        if (!used || *used < 0)
            return pair.usedField;
        if (!limit || !(*limit > 0))
            return pair.limitField;
        // Over the limit and not confirmed as an overage: the message is about this window, and no field is wrong.
        if (*used > *limit && !fields.manualOverageConfirmed)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString OnboardingPageRules::saveFailedMessage(const QString &reason)
{
    if (reason.isEmpty())
        return kSaveFailed;
    return QStringLiteral("We couldn\u2019t save this account locally (%1). Your setup is still here; try again.")
        .arg(reason);
}

std::optional<QString> OnboardingPageRules::validationMessage(const Check &check)
{
    const OnboardingFields &fields = check.fields;
    if (check.page == OnboardingPage::name) {
        if (fields.label.trimmed().isEmpty())
            return QStringLiteral("Give this account a short name, like Claude \u00B7 Work.");
        if (check.duplicateName && !fields.duplicateNameConfirmed)
            return QStringLiteral("Choose a different name so you can tell these subscriptions apart, or choose Use "
                                  "anyway.");
        return std::nullopt;
    }
    if (check.page != OnboardingPage::connection)
        return std::nullopt;
    switch (fields.connectionMode) {
    case ConnectionMode::mock:
        return std::nullopt;
    case ConnectionMode::manual:
        return OnboardingValidation::manualMessage(fields.shortUsed, fields.shortLimit, fields.weeklyUsed,
            fields.weeklyLimit, fields.shortResetMode, fields.shortResetDate, fields.weeklyResetMode,
            fields.weeklyResetDate, fields.manualOverageConfirmed, fields.overdueResetConfirmed, check.now);
    case ConnectionMode::apiKey:
        if (fields.apiKey.trimmed().isEmpty())
            return QStringLiteral("Paste the organization admin key, or choose manual setup.");
        if (!OnboardingValidation::canSubmitAPI(fields.apiKey, check.connectionVerified))
            return kTestFirst;
        return std::nullopt;
    case ConnectionMode::browser:
        return QStringLiteral("This provider has no live connector here; choose manual setup.");
    }
    return std::nullopt;
}

std::optional<OnboardingFocusField> OnboardingPageRules::firstInvalidField(const Check &check)
{
    switch (check.page) {
    case OnboardingPage::name:
        return OnboardingFocusField::label;
    case OnboardingPage::connection:
        if (check.fields.connectionMode == ConnectionMode::apiKey)
            return OnboardingFocusField::apiKey;
        // The field whose text cannot be read, or is out of range, is the one to fix, not an empty one beside it.
        // Without the manual block there is no amount to fix: the way of connecting is what to change.
        if (check.fields.connectionMode != ConnectionMode::manual)
            return OnboardingFocusField::choice;
        if (const std::optional<OnboardingFocusField> toFix = manualFieldToFix(check.fields))
            return toFix;
        if (check.fields.shortUsed.isEmpty() || check.fields.shortLimit.isEmpty())
            return OnboardingFocusField::shortUsed;
        return OnboardingFocusField::weeklyUsed;
    default:
        return std::nullopt;
    }
}

std::optional<OnboardingFocusField> OnboardingPageRules::currentField(OnboardingPage page, ConnectionMode mode)
{
    switch (page) {
    case OnboardingPage::provider:
        return OnboardingFocusField::choice;
    case OnboardingPage::name:
        return OnboardingFocusField::label;
    case OnboardingPage::connection:
        return mode == ConnectionMode::apiKey ? OnboardingFocusField::apiKey : OnboardingFocusField::choice;
    case OnboardingPage::welcome:
    case OnboardingPage::ready:
        break;
    }
    return std::nullopt;
}

bool OnboardingPageRules::isDuplicateName(
    const QString &label, const QStringList &existingLabels, const std::function<bool(const QString &)> &labelExists)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (OnboardingValidation::duplicateLabel(trimmed, existingLabels))
        return true;
    return labelExists && labelExists(trimmed);
}

OnboardingDraft OnboardingPageRules::makeDraft(
    const OnboardingFields &fields, const std::optional<ProviderConnectionMetadata> &metadata)
{
    OnboardingDraft draft;
    draft.provider = fields.provider;
    draft.label = fields.label;
    draft.connectionMode = fields.connectionMode;
    draft.accountKind = fields.provider == AIProvider::openAI ? AccountKind::api : AccountKind::consumer;
    // A pasted key often carries a line break; the check ran on the trimmed key, so that is the key to keep.
    draft.apiKey = fields.apiKey.trimmed();
    draft.manualUnit = fields.manualUnit;
    draft.manualShortUsed = OnboardingValidation::number(fields.shortUsed);
    draft.manualShortLimit = OnboardingValidation::number(fields.shortLimit);
    draft.manualWeeklyUsed = OnboardingValidation::number(fields.weeklyUsed);
    draft.manualWeeklyLimit = OnboardingValidation::number(fields.weeklyLimit);
    draft.manualShortResetMode = fields.shortResetMode;
    draft.manualShortReset = fields.shortResetDate;
    draft.manualWeeklyResetMode = fields.weeklyResetMode;
    draft.manualWeeklyReset = fields.weeklyResetDate;
    draft.connectionMetadata = metadata;
    return draft;
}

QString OnboardingPageRules::connectionMessage(const ConnectionTest::Outcome &outcome)
{
    using Kind = ConnectionTest::Outcome::Kind;
    if (outcome.kind == Kind::connected) {
        return outcome.metadata ? QStringLiteral("Connected \u2014 provider metadata and rate limits detected.")
                                : QStringLiteral("Connected \u2014 official endpoint accepted the key.");
    }
    const UsageProviderError *error = outcome.providerError();
    if (!error)
        return kUnreachable;
    switch (error->kind()) {
    case UsageProviderError::Kind::unsupported:
    case UsageProviderError::Kind::unreadableCredential:
        return error->errorDescription();
    case UsageProviderError::Kind::server:
        return QStringLiteral("OpenAI is unavailable right now. Try again later or choose manual setup.");
    case UsageProviderError::Kind::missingCredential:
        return QStringLiteral("Paste the organization admin key, or choose manual setup.");
    case UsageProviderError::Kind::unauthorized:
        return QStringLiteral("This key was rejected. OpenAI usage needs an organization admin key.");
    case UsageProviderError::Kind::rateLimited:
        return QStringLiteral("OpenAI asked us to wait. Try again later or choose manual setup.");
    case UsageProviderError::Kind::malformedResponse:
        return QStringLiteral("OpenAI returned an unexpected response. Try again or choose manual setup.");
    }
    return kUnreachable;
}

} // namespace tallyvane
