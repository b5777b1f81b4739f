#pragma once

#include "workspace/onboarding/OnboardingSavedDraft.h"

#include <QString>

namespace tallyvane {

class UserSettings;

// The saved draft in the user's settings, under its keys. Nothing else of the wizard is ever written there.
class OnboardingDraftStore {
public:
    static inline const QString kLabel = QStringLiteral("onboardingDraftLabel");
    static inline const QString kProvider = QStringLiteral("onboardingDraftProvider");
    static inline const QString kMode = QStringLiteral("onboardingDraftMode");
    static inline const QString kShortUsed = QStringLiteral("onboardingDraftShortUsed");
    static inline const QString kShortLimit = QStringLiteral("onboardingDraftShortLimit");
    static inline const QString kWeeklyUsed = QStringLiteral("onboardingDraftWeeklyUsed");
    static inline const QString kWeeklyLimit = QStringLiteral("onboardingDraftWeeklyLimit");
    static inline const QString kManualUnit = QStringLiteral("onboardingDraftManualUnit");
    static inline const QString kShortResetMode = QStringLiteral("onboardingDraftShortResetMode");
    static inline const QString kWeeklyResetMode = QStringLiteral("onboardingDraftWeeklyResetMode");
    static inline const QString kShortResetTime = QStringLiteral("onboardingDraftShortResetTime");
    static inline const QString kWeeklyResetTime = QStringLiteral("onboardingDraftWeeklyResetTime");
    static inline const QString kPage = QStringLiteral("onboardingDraftPage");
    // Beside the thirteen: the locale the numbers were typed in, so they read back as the same values elsewhere.
    static inline const QString kNumberLocale = QStringLiteral("onboardingDraftNumberLocale");

    explicit OnboardingDraftStore(UserSettings &settings);

    // Each key's value, or its default (empty, 0) when it holds nothing or a value of another type.
    OnboardingSavedDraft load() const;
    // Writes every key, in key order.
    void save(const OnboardingSavedDraft &draft);
    // Writes the defaults back: the keys are overwritten, not removed.
    void clear();

private:
    UserSettings &m_settings;
};

} // namespace tallyvane
