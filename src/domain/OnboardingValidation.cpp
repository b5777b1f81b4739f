/*
 * Checks the wizard's pages: whether a label clashes with existing ones, whether an API key may be
 * submitted, and whether the four manual fields make an acceptable entry. manualMessage applies
 * its rules in a fixed order and returns the first failing message. It reads each field through
 * number and uses unread to decide whether to append NumberText::expectedForm. Because numbers go
 * through NumberText::parseTyped, what counts as a number follows the user's locale.
 */
#include "domain/OnboardingValidation.h"

#include "domain/IcuText.h"
#include "domain/NumberText.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>

namespace tallyvane {

namespace {

// Trimmed, then lower-cased by the rules of the current default locale.
QString normalizedForComparison(const QString &label)
{
    const QString trimmed = label.trimmed();
    icu::UnicodeString text = toIcuText(trimmed);
    // Lower-casing uses ICU's default locale, so two labels can compare equal under one locale and
    // differ under another.
    text.toLower(icu::Locale::getDefault());
    return fromIcuText(text);
}

// Text that is there but reads as no number at all, which a reminder of the locale's number form may help.
bool unread(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blank text is never unread: a missing field is reported by the presence rules, not by the
    // locale hint.
    return !trimmed.isEmpty() && !NumberText::parseTyped(trimmed).has_value();
}

// Holds references to the caller's strings, so a row is valid only during the manualMessage call
// that builds it.
struct ManualRow {
    const QString &used;
    const QString &limit;
    const char *name;
};

} // namespace

bool OnboardingValidation::duplicateLabel(const QString &label, const QStringList &existingLabels)
{
    const QString normalized = normalizedForComparison(label);
    // Without this check, a blank label would match any blank existing label.
    if (normalized.isEmpty())
        return false;
    for (const QString &existing : existingLabels) {
        if (normalizedForComparison(existing) == normalized)
            return true;
    }
    return false;
}

bool OnboardingValidation::canSubmitAPI(const QString &key, bool verified)
{
    // A key made only of spaces is refused even when verified is true.
    if (key.trimmed().isEmpty())
        return false;
    return verified;
}

std::optional<QString> OnboardingValidation::manualMessage(const QString &shortUsed, const QString &shortLimit,
    const QString &weeklyUsed, const QString &weeklyLimit, OnboardingResetMode shortResetMode, Instant shortResetDate,
    OnboardingResetMode weeklyResetMode, Instant weeklyResetDate, bool overageConfirmed, bool overdueConfirmed,
    Instant now)
{
    // Presence here means any character at all: a text of spaces counts, and the number rule rejects it below.
    if (shortUsed.isEmpty() && shortLimit.isEmpty() && weeklyUsed.isEmpty() && weeklyLimit.isEmpty())
        return QStringLiteral("Add at least one limit, or choose the safe sample instead.");

    // Rows are checked short window first, so when both rows fail, the short window's message is
    // the one returned.
    const std::array<ManualRow, 2> rows { {
        { shortUsed, shortLimit, "current window" },
        { weeklyUsed, weeklyLimit, "weekly window" },
    } };
    for (const ManualRow &row : rows) {
        // A fully blank row is allowed; the check above already ensured that some field has text.
        if (row.used.isEmpty() && row.limit.isEmpty())
            continue;
        if (row.used.isEmpty() || row.limit.isEmpty())
            return QStringLiteral("Add both Used and Limit for the ") + QLatin1String(row.name)
                + QStringLiteral(", or leave both blank.");
        const std::optional<double> used = number(row.used);
        const std::optional<double> limit = number(row.limit);
        // A used value of 0 passes, but a limit of 0 fails: used "0" with limit "10" passes, while
        // used "5" with limit "0" fails.
        if (!used || *used < 0 || !limit || !(*limit > 0)) {
            const QString sentence = QStringLiteral("Use numbers of 0 or more, with a limit greater than 0.");
            // Under a German locale, "1.5" reads as no number, so the locale's form is appended;
            // "-3" reads as a number but is negative, so only the plain sentence is given.
            return unread(row.used) || unread(row.limit) ? sentence + QLatin1Char(' ') + NumberText::expectedForm()
                                                         : sentence;
        }
        // For example, used 120 with limit 100 passes only when overageConfirmed is true.
        if (*used > *limit && !overageConfirmed)
            return QStringLiteral("Used is above the limit. Confirm this is an overage to continue.");
    }

    // A date equal to now counts as passed; dates picked under the other modes are ignored.
    const bool shortPassed = shortResetMode == OnboardingResetMode::setTime && shortResetDate <= now;
    const bool weeklyPassed = weeklyResetMode == OnboardingResetMode::setTime && weeklyResetDate <= now;
    if ((shortPassed || weeklyPassed) && !overdueConfirmed)
        return QStringLiteral(
            "A reset time has passed. Confirm that this window is already overdue, or choose a future time.");
    return std::nullopt;
}

std::optional<double> OnboardingValidation::number(const QString &text)
{
    const std::optional<double> value = NumberText::parseTyped(text.trimmed());
    // parseTyped returns infinity and not-a-number as read; this check refuses them.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace tallyvane
