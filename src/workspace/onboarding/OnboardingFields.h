#pragma once

#include "domain/AIProvider.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/OnboardingResetMode.h"
#include "domain/UsageUnit.h"

#include <QString>

namespace tallyvane {

// What the operator types and picks in the wizard, as typed: texts are never trimmed here.
struct OnboardingFields {
    AIProvider provider = AIProvider::openAI;
    QString label;
    ConnectionMode connectionMode = ConnectionMode::mock;
    // Lives only while the wizard is open; never saved anywhere but the keychain of the created account.
    QString apiKey;
    UsageUnit manualUnit = UsageUnit::requests;
    QString shortUsed;
    QString shortLimit;
    QString weeklyUsed;
    QString weeklyLimit;
    OnboardingResetMode shortResetMode = OnboardingResetMode::later;
    Instant shortResetDate = 0;
    OnboardingResetMode weeklyResetMode = OnboardingResetMode::later;
    Instant weeklyResetDate = 0;
    bool manualOverageConfirmed = false;
    bool overdueResetConfirmed = false;
    bool duplicateNameConfirmed = false;

    bool operator==(const OnboardingFields &) const = default;

    // A fresh start: both picked reset dates at `now`.
    static OnboardingFields initial(Instant now)
    {
        OnboardingFields fields;
        fields.shortResetDate = now;
        fields.weeklyResetDate = now;
        return fields;
    }

    // Requests for OpenAI, whose usage counts requests; messages for the chat plans of the others.
    static UsageUnit defaultUnit(AIProvider provider)
    {
        return provider == AIProvider::openAI ? UsageUnit::requests : UsageUnit::messages;
    }
};

} // namespace tallyvane
