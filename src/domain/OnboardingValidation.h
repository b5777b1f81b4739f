#pragma once

#include "domain/Instant.h"
#include "domain/OnboardingResetMode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tallyvane {

// The wizard's page rules, which also word its user-facing messages.
class OnboardingValidation {
public:
    OnboardingValidation() = delete;

    // Compared trimmed and lower-cased in the current locale; a blank label is never a duplicate.
    static bool duplicateLabel(const QString &label, const QStringList &existingLabels);
    static bool canSubmitAPI(const QString &key, bool verified);

    // The texts are the four fields exactly as typed. Gives the message of the first rule that fails,
    // or nothing when the entry is acceptable. A text that is no number at all adds the form numbers take in the
    // user's locale to the message.
    static std::optional<QString> manualMessage(const QString &shortUsed, const QString &shortLimit,
        const QString &weeklyUsed, const QString &weeklyLimit, OnboardingResetMode shortResetMode,
        Instant shortResetDate, OnboardingResetMode weeklyResetMode, Instant weeklyResetDate, bool overageConfirmed,
        bool overdueConfirmed, Instant now);

    // The wizard's number rule: trimmed, then the whole text read as a number typed in the user's locale
    // (NumberText::parseTyped); empty, invalid or non-finite text gives nothing.
    static std::optional<double> number(const QString &text);
};

} // namespace tallyvane
