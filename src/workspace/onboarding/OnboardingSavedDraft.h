#pragma once

#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingPage.h"

#include <QString>

namespace tallyvane {

// The non-secret part of a paused setup, as the settings keep it: raw values and typed texts, the two reset times as
// seconds since 1970 (0 for none), the page, and the locale the numbers were typed in. The key, the verification,
// the detected metadata and the confirmations are never part of it.
struct OnboardingSavedDraft {
    QString label;
    QString provider;
    QString mode;
    QString shortUsed;
    QString shortLimit;
    QString weeklyUsed;
    QString weeklyLimit;
    QString manualUnit;
    QString shortResetMode;
    QString weeklyResetMode;
    double shortResetTime = 0;
    double weeklyResetTime = 0;
    qint64 page = 0;
    // The ICU locale the four texts were typed under (DisplayFormatters::numberLocaleName); empty in a draft saved
    // before it was kept, whose texts are read in the locale of the day, as they always were.
    QString numberLocale;

    bool operator==(const OnboardingSavedDraft &) const = default;

    // An empty label and an empty provider together mean that nothing was saved.
    bool exists() const { return !label.isEmpty() || !provider.isEmpty(); }

    // What "Save for later" keeps of the fields on `page`.
    static OnboardingSavedDraft of(const OnboardingFields &fields, OnboardingPage page);

    // Fills the fields from the draft; a value that is no valid raw value is skipped on its own and the rest is
    // still restored. A number typed under another locale than today's is put back as today's locale writes the
    // same value ("1,500" typed in English comes back as "1500,0" in German); a text that was no number there is
    // put back as typed. Returns the page to resume on, always one of provider, name or connection.
    OnboardingPage restoreInto(OnboardingFields &fields) const;
};

} // namespace tallyvane
