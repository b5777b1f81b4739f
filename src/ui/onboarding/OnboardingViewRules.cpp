/*
 * Turns onboarding state into the strings, counts and show-when flags the wizard pages display,
 * with no widgets or stored state of its own. Every method is a static function of its arguments:
 * page numbers become step texts, a provider picks its descriptions and offered connection modes,
 * and the manual block's typed used and limit strings are parsed through
 * OnboardingValidation::number and then formatted through DisplayFormatters. The preview lines
 * build on manualRemainingPreview and recognise its overage wording by its prefix, so those texts
 * must change together.
 */
#include "ui/onboarding/OnboardingViewRules.h"

#include "domain/DisplayFormatters.h"
#include "domain/OnboardingValidation.h"

#include <algorithm>

namespace tallyvane {

namespace {

// The total shown in the step and progress texts; pageNumber is read as zero-based, so it gets 1
// added before display.
constexpr int kPageCount = 5;

const QString kDot = QStringLiteral(" \u00B7 ");

// Both sides of one window, parsed independently; either is empty when its text does not read as a
// number.
struct Pair {
    std::optional<double> used;
    std::optional<double> limit;
};

Pair read(const QString &used, const QString &limit)
{
    return { OnboardingValidation::number(used), OnboardingValidation::number(limit) };
}

// True only when both numbers read and used is strictly above limit, so 10 of 10 is not an
// overage. It does not require a positive limit: used 1 of limit 0 counts here, though
// manualRemainingPreview shows nothing for that pair.
bool isOverage(const QString &used, const QString &limit)
{
    const Pair pair = read(used, limit);
    return pair.used && pair.limit && *pair.used > *pair.limit;
}

// Only a set-time reset can lie in the past; a date equal to now already counts as passed.
bool resetPassed(OnboardingResetMode mode, Instant date, Instant now)
{
    return mode == OnboardingResetMode::setTime && date <= now;
}

} // namespace

QString OnboardingViewRules::stepText(OnboardingPage page)
{
    // A page whose pageNumber is 2 gives "Step 3 of 5 · " followed by its label.
    return QStringLiteral("Step %1 of %2").arg(pageNumber(page) + 1).arg(kPageCount) + kDot + pageLabel(page);
}

QString OnboardingViewRules::progressName(OnboardingPage page)
{
    return QStringLiteral("Setup step %1 of %2").arg(pageNumber(page) + 1).arg(kPageCount);
}

// Capsules fill up to and including the current page, so pageNumber 0 fills one.
int OnboardingViewRules::filledCapsules(OnboardingPage page)
{
    return pageNumber(page) + 1;
}

QString OnboardingViewRules::welcomeTitle(bool hasSavedDraft)
{
    return hasSavedDraft ? QStringLiteral("Welcome back \u2014 your setup is waiting.")
                         : QStringLiteral("Let\u2019s get your first account on the board.");
}

QString OnboardingViewRules::welcomeSubtitle(bool hasSavedDraft)
{
    return hasSavedDraft ? QStringLiteral("We saved the non-secret parts of your setup. Your key was never stored "
                                          "here; paste it again when you connect.")
                         : QStringLiteral("Track each AI subscription in one calm place. Set up your first account, "
                                          "or explore a small sample workspace before you connect anything.");
}

QString OnboardingViewRules::startTitle(bool hasSavedDraft)
{
    return hasSavedDraft ? QStringLiteral("Resume setup") : QStringLiteral("Set up first account");
}

QString OnboardingViewRules::providerDescription(AIProvider provider)
{
    return provider == AIProvider::openAI ? QStringLiteral("See usage automatically with a secure key")
                                          : QStringLiteral("Enter the limits shown in your plan");
}

QString OnboardingViewRules::providerAccessibleName(AIProvider provider)
{
    // The short name, a comma, and the card's description starting in lower case, so it is read as
    // one phrase.
    return shortName(provider) + QStringLiteral(", ")
        + (provider == AIProvider::openAI ? QStringLiteral("see usage automatically with a secure key")
                                          : QStringLiteral("enter the limits shown in your plan"));
}

QString OnboardingViewRules::labelPlaceholder(AIProvider provider)
{
    if (provider == AIProvider::openAI)
        return QStringLiteral("For example, OpenAI \u00B7 Team API");
    return QStringLiteral("For example, ") + shortName(provider) + QStringLiteral(" \u00B7 Work");
}

QString OnboardingViewRules::nameExamples(AIProvider provider)
{
    const QString name = shortName(provider);
    return QStringLiteral("Good names include ") + name + QStringLiteral(" \u00B7 Personal, ") + name
        + QStringLiteral(" \u00B7 Work, or ") + name + QStringLiteral(" \u00B7 Team.");
}

QString OnboardingViewRules::namePreview(AIProvider provider, const QString &label)
{
    // The trim only decides whether a name was typed; a non-blank label is shown as typed,
    // surrounding spaces included.
    return displayName(provider) + kDot + (label.trimmed().isEmpty() ? QStringLiteral("Your new account") : label);
}

QString OnboardingViewRules::manualCardSubtitle(AIProvider provider)
{
    return provider == AIProvider::openAI ? QStringLiteral("Useful for a private or custom allowance.")
                                          : QStringLiteral("Best for consumer plans without a documented usage API.");
}

std::vector<ConnectionMode> OnboardingViewRules::offeredModes(AIProvider provider)
{
    // Card order follows this list; the key card comes last, and only for the openAI provider.
    if (provider == AIProvider::openAI)
        return { ConnectionMode::mock, ConnectionMode::manual, ConnectionMode::apiKey };
    return { ConnectionMode::mock, ConnectionMode::manual };
}

std::optional<QString> OnboardingViewRules::manualRemainingPreview(
    const QString &used, const QString &limit, UsageUnit unit)
{
    const Pair pair = read(used, limit);
    // There is nothing to preview while either side is unreadable or the limit is zero or
    // negative.
    if (!pair.used || !pair.limit || *pair.limit <= 0)
        return std::nullopt;
    // Used 30 of 100 gives 70; used 120 of 100 gives -20 and so the "over by" branch with 20;
    // exactly 0 is shown as 0 left, not as an overage.
    const double remaining = *pair.limit - *pair.used;
    if (remaining < 0)
        return QStringLiteral("over by ") + DisplayFormatters::metric(*pair.used - *pair.limit, unit);
    return DisplayFormatters::metric(remaining, unit);
}

std::optional<QString> OnboardingViewRules::currentPreviewLine(const OnboardingFields &fields)
{
    const std::optional<QString> preview
        = manualRemainingPreview(fields.shortUsed, fields.shortLimit, fields.manualUnit);
    if (!preview)
        return std::nullopt;
    // An overage reads as one, never as an amount "left".
    if (preview->startsWith(QStringLiteral("over by ")))
        return QStringLiteral("Current window: ") + *preview;
    return QStringLiteral("Current window: ") + *preview + QStringLiteral(" left");
}

std::optional<QString> OnboardingViewRules::weeklyPreviewLine(const OnboardingFields &fields)
{
    const std::optional<QString> preview
        = manualRemainingPreview(fields.weeklyUsed, fields.weeklyLimit, fields.manualUnit);
    if (!preview)
        return std::nullopt;
    // The same split as the current-window line: an overage gets no " left" suffix.
    if (preview->startsWith(QStringLiteral("over by ")))
        return QStringLiteral("Weekly: ") + *preview;
    return QStringLiteral("Weekly: ") + *preview + QStringLiteral(" left");
}

bool OnboardingViewRules::manualHasOverage(const OnboardingFields &fields)
{
    // Either window over its limit is enough; unreadable fields never count.
    return isOverage(fields.shortUsed, fields.shortLimit) || isOverage(fields.weeklyUsed, fields.weeklyLimit);
}

bool OnboardingViewRules::manualHasPastReset(const OnboardingFields &fields, Instant now)
{
    // True if either window has a set-time reset at or before now.
    return resetPassed(fields.shortResetMode, fields.shortResetDate, now)
        || resetPassed(fields.weeklyResetMode, fields.weeklyResetDate, now);
}

const std::vector<UsageUnit> &OnboardingViewRules::manualUnits()
{
    // Built once on the first call and kept for the program's lifetime, so the returned reference
    // stays valid.
    static const std::vector<UsageUnit> units { UsageUnit::messages, UsageUnit::requests, UsageUnit::tokens,
        UsageUnit::credits, UsageUnit::dollars };
    return units;
}

QString OnboardingViewRules::unitOptionTitle(UsageUnit unit)
{
    // Lower-cases the title, then upper-cases each letter at the start of the text or after a
    // whitespace character. wordStart is recomputed on every character, so a letter after a hyphen
    // or a digit stays lower: "WEEKLY credits" becomes "Weekly Credits".
    QString text = title(unit).toLower();
    bool wordStart = true;
    for (QChar &c : text) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return text;
}

QString OnboardingViewRules::ceilingLine(const ProviderConnectionMetadata &metadata)
{
    // Counts only windows that carry a limit. Two such windows give "2 quota signals detected. …",
    // and one gives the singular "signal".
    const auto count = std::count_if(
        metadata.windows.cbegin(), metadata.windows.cend(), [](const UsageWindow &w) { return w.limit.has_value(); });
    if (count == 0)
        return QStringLiteral("No quota ceiling was exposed by the provider yet.");
    return DisplayFormatters::count(count) + QStringLiteral(" quota ")
        + (count == 1 ? QStringLiteral("signal") : QStringLiteral("signals"))
        + QStringLiteral(" detected. Refresh will fill in current usage.");
}

QString OnboardingViewRules::connectionSummary(ConnectionMode mode, bool hasMetadata)
{
    // Mock and browser both break out to the sample text below, and that final return also answers
    // any mode the cases do not list.
    switch (mode) {
    case ConnectionMode::manual:
        return QStringLiteral("Operator-entered limits");
    case ConnectionMode::apiKey:
        return hasMetadata ? QStringLiteral("Key verified \u00B7 provider metadata and caps detected")
                           : QStringLiteral("Key verified \u00B7 press Refresh for your first usage signal");
    case ConnectionMode::mock:
    case ConnectionMode::browser:
        break;
    }
    return QStringLiteral("Sample dashboard data \u00B7 no network calls");
}

QString OnboardingViewRules::readyHeadline(ConnectionMode mode)
{
    // The three ready texts distinguish only apiKey from every other mode.
    return mode == ConnectionMode::apiKey ? QStringLiteral("Connected \u2014 your key is verified.")
                                          : QStringLiteral("Nice \u2014 your account is ready.");
}

QString OnboardingViewRules::readyHint(ConnectionMode mode)
{
    return mode == ConnectionMode::apiKey
        ? QStringLiteral("Press Refresh to load your first usage signal. Add more subscriptions whenever you\u2019re "
                         "ready.")
        : QStringLiteral("You can see the first signal now, and add more subscriptions whenever you\u2019re ready.");
}

QString OnboardingViewRules::readyStatus(ConnectionMode mode)
{
    return mode == ConnectionMode::apiKey ? QStringLiteral("Verified") : QStringLiteral("Ready");
}

} // namespace tallyvane
