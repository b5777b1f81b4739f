#pragma once

#include "domain/FixedClock.h"
#include "platform/InMemorySecretBackend.h"
#include "platform/RecordingNotifier.h"
#include "platform/ScopedInstallation.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "workspace/Workspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tallyvane::test {

// A workspace over a temporary SQLite store and settings file, the in-memory secret store, a recording notifier and
// a fixed clock.
class WorkspaceFixture : public ::testing::Test {
public:
    // 2024-03-10 12:00:00 UTC: any fixed instant serves.
    static constexpr Instant kNow = 731764800.0;

    void SetUp() override;
    void TearDown() override;

    // Inserts and saves an account made from these parameters, as they are.
    std::shared_ptr<ProviderAccount> addAccount(ProviderAccount::Parameters parameters);
    // The same for a plain account of the provider and mode, created at the fixed clock's time.
    std::shared_ptr<ProviderAccount> addAccount(AIProvider provider, ConnectionMode mode, bool sample = false);

    // The accounts as a freshly opened store reads them from the file.
    std::vector<std::shared_ptr<ProviderAccount>> reopenedAccounts();
    std::shared_ptr<ProviderAccount> reopened(const QUuid &id);

    // Makes every later save of the store fail (or succeed again).
    void failSaves(bool fail);

    // Turns the event loop until no refresh is in flight; false on timeout.
    bool waitForRefreshes(int timeoutMilliseconds = 10000);

    QTemporaryDir m_directory;
    std::shared_ptr<FixedClock> m_clock;
    std::shared_ptr<InMemorySecretBackend> m_secrets = std::make_shared<InMemorySecretBackend>();
    std::shared_ptr<RecordingNotifier> m_notifier;
    std::unique_ptr<UserSettings> m_settings;
    std::unique_ptr<AccountStore> m_store;
    std::unique_ptr<Workspace> m_workspace;

private:
    ScopedInstallation<SecretBackend> m_secretInstallation { m_secrets };
    std::vector<std::unique_ptr<AccountStore>> m_reopenedStores;
};

} // namespace tallyvane::test
