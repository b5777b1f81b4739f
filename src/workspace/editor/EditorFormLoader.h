#pragma once

#include "domain/Instant.h"
#include "workspace/editor/EditorForm.h"

#include <optional>

namespace tallyvane {

class ProviderAccount;
class UserSettings;

// Fills the editor when it opens: from the account being edited, or with a new account's values. Reads the account
// and the settings only; never a credential.
class EditorFormLoader {
public:
    EditorFormLoader() = delete;

    // `account` is null for a new account.
    static EditorForm load(const ProviderAccount *account, const UserSettings &settings, Instant now);

    // One calendar month after `now` in the local time zone, the day clamped to the month's last day; `now` when
    // the calendar gives no date.
    static Instant renewalDefault(Instant now);
};

} // namespace tallyvane
