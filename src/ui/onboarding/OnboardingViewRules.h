#pragma once

#include "domain/AIProvider.h"
#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageUnit.h"
#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingPage.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The wizard pages' texts and show-when decisions, computed from the session's state without widgets.
class OnboardingViewRules {
public:
    OnboardingViewRules() = delete;

    // "Step 3 of 5 · Name account".
    static QString stepText(OnboardingPage page);
    // "Setup step 3 of 5", the progress row's accessible name.
    static QString progressName(OnboardingPage page);
    // How many of the five capsules are filled.
    static int filledCapsules(OnboardingPage page);

    static QString welcomeTitle(bool hasSavedDraft);
    static QString welcomeSubtitle(bool hasSavedDraft);
    static QString startTitle(bool hasSavedDraft);

    static QString providerDescription(AIProvider provider);
    static QString providerAccessibleName(AIProvider provider);

    static QString labelPlaceholder(AIProvider provider);
    static QString nameExamples(AIProvider provider);
    // The display name, " · " and the name as typed, or "Your new account" while the trimmed name is empty.
    static QString namePreview(AIProvider provider, const QString &label);

    static QString manualCardSubtitle(AIProvider provider);
    // The modes offered as cards, in order: the key card only for OpenAI.
    static std::vector<ConnectionMode> offeredModes(AIProvider provider);

    // What is left of a window, "over by …" for an overage; nothing unless both numbers read and the limit is above 0.
    static std::optional<QString> manualRemainingPreview(const QString &used, const QString &limit, UsageUnit unit);
    static std::optional<QString> currentPreviewLine(const OnboardingFields &fields);
    static std::optional<QString> weeklyPreviewLine(const OnboardingFields &fields);
    static bool manualHasOverage(const OnboardingFields &fields);
    static bool manualHasPastReset(const OnboardingFields &fields, Instant now);
    // The five units the manual block offers (never items) and their titles with every word capitalised.
    static const std::vector<UsageUnit> &manualUnits();
    static QString unitOptionTitle(UsageUnit unit);

    // "No quota ceiling …" or "2 quota signals detected. …", counting windows with a limit.
    static QString ceilingLine(const ProviderConnectionMetadata &metadata);

    static QString connectionSummary(ConnectionMode mode, bool hasMetadata);
    static QString readyHeadline(ConnectionMode mode);
    static QString readyHint(ConnectionMode mode);
    static QString readyStatus(ConnectionMode mode);
};

} // namespace tallyvane
