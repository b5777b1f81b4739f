#pragma once

#include "domain/Clock.h"
#include "domain/OnboardingDraft.h"
#include "domain/OnboardingResetMode.h"
#include "domain/UsageWindow.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class AccountStore;
class ProviderAccount;
class UserSettings;

// The account lifecycle: creation from the onboarding wizard, the sample accounts, deletion, clearing samples,
// signing out and the migration of provider-page accounts. Each action writes the store and the keychain and answers
// what it did; choosing what the window shows afterwards is the caller's job.
class AccountActions {
public:
    AccountActions(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock);

    // The new account's id when it was saved; on nothing, nothing of the attempt remains: no account in the store
    // and no key, and `failure` gets the wizard's sentence for what failed (the key or the store, with its reason).
    std::optional<QUuid> createOnboardingAccount(const OnboardingDraft &draft, QString *failure = nullptr);
    static std::vector<UsageWindow> onboardingManualWindows(const OnboardingDraft &draft);
    static QString manualResetNote(OnboardingResetMode mode);

    // The sample workspace: three sample accounts, only when there are no accounts at all.
    void createDemoAccounts();
    // Deletes the account with its secret; false when there is no such account.
    bool deleteAccount(const QUuid &id);
    // Deletes every account in sample mode, with its secret; false when there was none.
    bool clearSampleData();
    // Forgets the account's secret and connection; it stays as a manual account that needs attention.
    void logout(const std::shared_ptr<ProviderAccount> &account);
    // Provider-page accounts of earlier versions become manual accounts that need attention.
    void migrateLegacyBrowserConnections();

private:
    void saveIgnoringErrors();

    AccountStore &m_store;
    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace tallyvane
