/*
 * Reads and writes the onboarding wizard's saved draft in UserSettings, with one key per draft
 * field. `load` fills an OnboardingSavedDraft from the keys, using defaults where a key holds
 * nothing usable. `save` writes every key and then syncs. `clear` is `save` with a
 * default-constructed draft. The store holds only a reference to the settings, so the settings
 * must outlive it.
 */
#include "workspace/onboarding/OnboardingDraftStore.h"

#include "platform/UserSettings.h"

#include <cmath>

namespace tallyvane {

OnboardingDraftStore::OnboardingDraftStore(UserSettings &settings)
    : m_settings(settings)
{
}

OnboardingSavedDraft OnboardingDraftStore::load() const
{
    const auto text = [this](const QString &key) { return m_settings.stringValue(key).value_or(QString()); };
    const auto time = [this](const QString &key) {
        // A stored time that is non-finite, such as NaN or infinity, reads back as 0, the same as
        // a missing one.
        const double value = m_settings.doubleValue(key).value_or(0);
        return std::isfinite(value) ? value : 0.0;
    };
    OnboardingSavedDraft draft;
    draft.label = text(kLabel);
    draft.provider = text(kProvider);
    draft.mode = text(kMode);
    draft.shortUsed = text(kShortUsed);
    draft.shortLimit = text(kShortLimit);
    draft.weeklyUsed = text(kWeeklyUsed);
    draft.weeklyLimit = text(kWeeklyLimit);
    draft.manualUnit = text(kManualUnit);
    draft.shortResetMode = text(kShortResetMode);
    draft.weeklyResetMode = text(kWeeklyResetMode);
    draft.shortResetTime = time(kShortResetTime);
    draft.weeklyResetTime = time(kWeeklyResetTime);
    draft.page = m_settings.intValue(kPage).value_or(0);
    draft.numberLocale = text(kNumberLocale);
    return draft;
}

void OnboardingDraftStore::save(const OnboardingSavedDraft &draft)
{
    m_settings.setValue(kLabel, draft.label);
    m_settings.setValue(kProvider, draft.provider);
    m_settings.setValue(kMode, draft.mode);
    m_settings.setValue(kShortUsed, draft.shortUsed);
    m_settings.setValue(kShortLimit, draft.shortLimit);
    m_settings.setValue(kWeeklyUsed, draft.weeklyUsed);
    m_settings.setValue(kWeeklyLimit, draft.weeklyLimit);
    m_settings.setValue(kManualUnit, draft.manualUnit);
    m_settings.setValue(kShortResetMode, draft.shortResetMode);
    m_settings.setValue(kWeeklyResetMode, draft.weeklyResetMode);
    m_settings.setValue(kShortResetTime, draft.shortResetTime);
    m_settings.setValue(kWeeklyResetTime, draft.weeklyResetTime);
    m_settings.setValue(kPage, draft.page);
    m_settings.setValue(kNumberLocale, draft.numberLocale);
    // Synced once, after all fourteen keys are written.
    m_settings.sync();
}

void OnboardingDraftStore::clear()
{
    // The keys stay in the settings, holding the values of a default-constructed draft.
    save(OnboardingSavedDraft {});
}

} // namespace tallyvane
