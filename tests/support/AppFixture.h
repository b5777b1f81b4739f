#pragma once

#include "platform/InMemorySecretBackend.h"
#include "platform/RecordingNotifier.h"
#include "platform/ScopedInstallation.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "support/AccountBuilder.h"
#include "support/FixedClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tallyvane::test {

// What a main window runs on, for tests: a temporary SQLite store and settings file, a fixed clock, a recording
// notifier and the in-memory secret store in place of the keychain.
class AppFixture : public ::testing::Test {
public:
    // 2024-03-10 12:00:00 UTC: any fixed instant serves.
    static constexpr Instant kNow = 731764800.0;

    AppFixture();
    ~AppFixture() override;

    // An account of the provider created at the clock's time, to be shaped further and then added.
    AccountBuilder account(AIProvider provider) const { return AccountBuilder(provider, m_clock->now()); }
    // Inserts and saves the account as it is.
    std::shared_ptr<ProviderAccount> addAccount(const std::shared_ptr<ProviderAccount> &account);
    std::shared_ptr<ProviderAccount> addAccount(const AccountBuilder &builder) { return addAccount(builder.build()); }
    std::shared_ptr<ProviderAccount> addAccount(const ProviderAccount::Parameters &parameters);

    // The accounts as a freshly opened store reads them from the file.
    std::vector<std::shared_ptr<ProviderAccount>> reopenedAccounts();
    std::shared_ptr<ProviderAccount> reopened(const QUuid &id);

    // Makes every later save of the store fail (or succeed again).
    void failSaves(bool fail);
    // Makes the store's own connection refuse every write as a read-only file does ("attempt to write a readonly
    // database"); file modes cannot, since the tests may run as root.
    void makeStoreReadOnly(bool readOnly);
    // Another program's rule (a trigger added through a connection of its own) refuses every change of the row of
    // the account with this label, so each save that touches that account fails and the others still save. False,
    // with the reason as a failure, when the rule could not be added.
    [[nodiscard]] bool refuseChangesOfAccount(const QString &label);

    QTemporaryDir m_directory;
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>(kNow);
    std::shared_ptr<InMemorySecretBackend> m_secrets = std::make_shared<InMemorySecretBackend>();
    std::shared_ptr<RecordingNotifier> m_notifier = std::make_shared<RecordingNotifier>();
    std::unique_ptr<UserSettings> m_settings;
    std::unique_ptr<AccountStore> m_store;

private:
    ScopedInstallation<SecretBackend> m_secretInstallation { m_secrets };
    std::vector<std::unique_ptr<AccountStore>> m_reopenedStores;
};

} // namespace tallyvane::test
