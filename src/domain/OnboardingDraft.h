#pragma once

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/OnboardingResetMode.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>

namespace tallyvane {

// Everything the onboarding wizard gathered for one new account; the only value it hands to account creation.
// Numbers are absent when their text was empty or not a valid number.
struct OnboardingDraft {
    AIProvider provider = AIProvider::openAI;
    QString label;
    ConnectionMode connectionMode = ConnectionMode::mock;
    AccountKind accountKind = AccountKind::consumer;
    QString apiKey;
    UsageUnit manualUnit = UsageUnit::messages;
    std::optional<double> manualShortUsed;
    std::optional<double> manualShortLimit;
    std::optional<double> manualWeeklyUsed;
    std::optional<double> manualWeeklyLimit;
    OnboardingResetMode manualShortResetMode = OnboardingResetMode::later;
    std::optional<Instant> manualShortReset;
    OnboardingResetMode manualWeeklyResetMode = OnboardingResetMode::later;
    std::optional<Instant> manualWeeklyReset;
    std::optional<ProviderConnectionMetadata> connectionMetadata;

    bool operator==(const OnboardingDraft &) const = default;

    // The label trimmed, or the provider's short name with " · Personal" when nothing is left.
    QString normalizedLabel() const;
    bool hasManualAllowance() const;
    // The picked dates count only when the operator said they know the reset time.
    std::optional<Instant> shortResetAt() const;
    std::optional<Instant> weeklyResetAt() const;
};

} // namespace tallyvane
