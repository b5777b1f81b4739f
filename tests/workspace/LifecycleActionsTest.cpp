/*
 * Exercises the controller's account lifecycle actions on a WorkspaceFixture: seeding sample
 * accounts, deleting by remembered target or selection, clearing sample data, signing out,
 * migrating provider-page connections, and start-up. Each test acts through m_controller, then
 * checks the in-memory store, the secret store, the window state, and the accounts as read back
 * from disk through reopenedAccounts() or reopened(), so that saved and unsaved results can be
 * told apart. richAccount builds a fully populated, saved account with a stored key; copyOf and
 * expectConverted compare an account before and after a conversion.
 */
#include "domain/MockDataFactory.h"
#include "platform/KeychainStore.h"
#include "workspace/WorkspaceFixture.h"

#include <QSignalSpy>
#include <QTimer>

namespace tallyvane::test {
namespace {

using LifecycleActionsTest = WorkspaceFixture;

// An account that carries everything the actions may or may not touch, with a stored key.
std::shared_ptr<ProviderAccount> richAccount(WorkspaceFixture &fixture, ConnectionMode mode, bool sample)
{
    // Every field a lifecycle action may clear or keep is filled, so each test can see which ones
    // changed.
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::openAI;
    parameters.label = QStringLiteral("Work org");
    parameters.accountKind = AccountKind::api;
    parameters.planName = QStringLiteral("Scale");
    parameters.identityDetail = QStringLiteral("proj_9");
    parameters.modelScope = QStringLiteral("gpt-4o");
    parameters.agentRosterText = QStringLiteral("alpha, beta");
    parameters.agentCount = 2;
    parameters.connectionMode = mode;
    // Both times lie before kNow, so an action that stamped the current time on them would show up
    // in the comparisons.
    parameters.createdAt = WorkspaceFixture::kNow - 100.0;
    parameters.lastRefreshAt = WorkspaceFixture::kNow - 50.0;
    parameters.syncStatus = SyncStatus::current;
    parameters.sampleDataEnabled = sample;
    const auto account = ProviderAccount::create(parameters);
    // The snapshot is both set and recorded in the history, so the history data is non-empty and a
    // conversion that dropped it would be caught.
    const UsageSnapshot snapshot = MockDataFactory::snapshot(account->id(), AIProvider::openAI, WorkspaceFixture::kNow);
    EXPECT_TRUE(account->setSnapshot(snapshot));
    EXPECT_TRUE(account->record(snapshot));
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = QStringLiteral("Official provider usage API");
    // Metadata is present so the conversion tests can see it cleared.
    EXPECT_TRUE(account->setDetectedMetadata(metadata));
    // The key is saved under the account's secret reference; tests read it back through m_secrets
    // to see whether an action removed it.
    KeychainStore::save(QStringLiteral("sk-admin"), account->secretReference());
    fixture.m_store->insert(account);
    // Saved, so reopened() returns these values, and any later unsaved edit differs from what is
    // on disk.
    EXPECT_TRUE(fixture.m_store->save());
    return account;
}

// Keeps the store's order, so comparing id lists also checks the order.
std::vector<QUuid> idsOf(const std::vector<std::shared_ptr<ProviderAccount>> &accounts)
{
    std::vector<QUuid> ids;
    for (const auto &account : accounts)
        ids.push_back(account->id());
    return ids;
}

// Seeding ------------------------------------------------------------------------------------------------------

TEST_F(LifecycleActionsTest, SeedingCreatesTheThreeSampleAccountsInOrder)
{
    // Runs on an empty store; the next test shows that any existing account stops seeding.
    m_controller->actions().createDemoAccounts();

    struct Expected {
        AIProvider provider;
        QString label;
        AccountKind kind;
        QString planName;
    };
    const Expected expected[] = {
        { AIProvider::openAI, QStringLiteral("OpenAI \u00B7 Work API"), AccountKind::api,
            QStringLiteral("Platform project") },
        { AIProvider::anthropic, QStringLiteral("Claude \u00B7 Personal"), AccountKind::consumer,
            QStringLiteral("Consumer subscription") },
        { AIProvider::xAI, QStringLiteral("Grok \u00B7 Labs"), AccountKind::api, QStringLiteral("API project") },
    };
    const auto accounts = m_store->accounts();
    ASSERT_EQ(accounts.size(), 3u);
    for (size_t index = 0; index < accounts.size(); ++index) {
        SCOPED_TRACE(index);
        const auto &account = accounts[index];
        EXPECT_EQ(account->provider(), expected[index].provider);
        EXPECT_EQ(account->label(), expected[index].label);
        EXPECT_EQ(account->accountKind(), expected[index].kind);
        EXPECT_EQ(account->planName(), expected[index].planName);
        EXPECT_EQ(account->connectionMode(), ConnectionMode::mock);
        EXPECT_TRUE(account->sampleDataEnabled());
        // The sample snapshot equals a fresh MockDataFactory snapshot for the same id, provider
        // and time.
        EXPECT_EQ(account->snapshot(), MockDataFactory::snapshot(account->id(), account->provider(), kNow));
        EXPECT_TRUE(account->snapshotHistory().empty());
        // Seeded accounts start with no history at all, not an empty stored history.
        EXPECT_FALSE(account->snapshotHistoryData().has_value());
        EXPECT_EQ(account->lastRefreshAt(), kNow);
        EXPECT_EQ(account->createdAt(), kNow);
        EXPECT_EQ(account->syncStatus(), SyncStatus::current);
        EXPECT_EQ(account->syncMessage(), QStringLiteral("Sample snapshot loaded locally"));
        EXPECT_EQ(account->identityDetail(), QString());
        EXPECT_FALSE(account->detectedMetadataData().has_value());
        EXPECT_EQ(account->agentCount(), 0);
    }
    EXPECT_EQ(m_settings->boolValue(UserSettings::kDidSeedSampleAccounts), true);
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::overview());
    // The seeded accounts were saved, in the same order.
    EXPECT_EQ(idsOf(reopenedAccounts()), idsOf(accounts));
}

TEST_F(LifecycleActionsTest, SeedingWithAccountsPresentDoesNothing)
{
    const auto existing = addAccount(AIProvider::gemini, ConnectionMode::manual);

    m_controller->actions().createDemoAccounts();

    EXPECT_EQ(idsOf(m_store->accounts()), std::vector<QUuid> { existing->id() });
    // The seeded flag is not even written when seeding is skipped.
    EXPECT_FALSE(m_settings->contains(UserSettings::kDidSeedSampleAccounts));
}

TEST_F(LifecycleActionsTest, SeedingMarksTheSettingEvenWhenTheSaveFails)
{
    // With saves failing, the accounts are still added in memory and the flag is still set, but
    // nothing reaches disk.
    failSaves(true);

    m_controller->actions().createDemoAccounts();

    EXPECT_EQ(m_store->accounts().size(), 3u);
    EXPECT_TRUE(m_store->hasChanges());
    EXPECT_TRUE(m_settings->didSeedSampleAccounts());
    EXPECT_TRUE(reopenedAccounts().empty());
}

// Deleting ------------------------------------------------------------------------------------------------------

TEST_F(LifecycleActionsTest, RequestDeleteOnlyRemembersAndAsks)
{
    const auto account = richAccount(*this, ConnectionMode::apiKey, false);
    QSignalSpy spy(&m_controller->windowState(), &WindowState::deleteConfirmationChanged);

    m_controller->windowState().requestDelete(account->id());

    EXPECT_EQ(m_controller->windowState().deleteTargetID(), account->id());
    EXPECT_TRUE(m_controller->windowState().isDeleteConfirmationShown());
    // Exactly one change notice for showing the confirmation; the account and its key stay until
    // the deletion is carried out.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(m_store->accounts().size(), 1u);
    EXPECT_TRUE(m_secrets->contains(account->secretReference()));

    // Closing the dialog keeps the target.
    m_controller->windowState().setDeleteConfirmationShown(false);
    EXPECT_EQ(m_controller->windowState().deleteTargetID(), account->id());
}

// One deletion scenario over two saved accounts; an index of -1 means no target, a non-account
// selection, or no deletion.
struct DeleteCase {
    const char *name;
    // Which of the two accounts (0 or 1) is the remembered target and the selection; -1 for none.
    int target;
    int selected;
    // The account deleted, or -1 when nothing happens.
    int deleted;
};

class DeleteSelectedAccountTest : public WorkspaceFixture, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(DeleteSelectedAccountTest, DeletesTheTargetElseTheSelection)
{
    const DeleteCase &testCase = GetParam();
    // The second account is a sample; both carry keys, so two keys exist before any deletion.
    const std::shared_ptr<ProviderAccount> accounts[]
        = { richAccount(*this, ConnectionMode::apiKey, false), richAccount(*this, ConnectionMode::apiKey, true) };
    if (testCase.target >= 0)
        m_controller->windowState().requestDelete(accounts[testCase.target]->id());
    // With no account to select, a provider page is selected, so the selection names no account.
    const SidebarSelection selection = testCase.selected >= 0
        ? SidebarSelection::ofAccount(accounts[testCase.selected]->id())
        : SidebarSelection::ofProvider(AIProvider::openAI);
    m_controller->windowState().setSelection(selection);

    m_controller->deleteSelectedAccount();

    // When nothing is deleted, the accounts, the selection and both keys stay as they were.
    if (testCase.deleted < 0) {
        EXPECT_EQ(m_store->accounts().size(), 2u);
        EXPECT_EQ(m_controller->windowState().selection(), selection);
        EXPECT_EQ(m_secrets->itemCount(), 2);
        return;
    }
    const auto &deleted = accounts[testCase.deleted];
    // With two accounts, the survivor is the other index: 1 - 0 = 1 and 1 - 1 = 0.
    const auto &kept = accounts[1 - testCase.deleted];
    EXPECT_EQ(idsOf(m_store->accounts()), std::vector<QUuid> { kept->id() });
    EXPECT_FALSE(m_secrets->contains(deleted->secretReference()));
    EXPECT_TRUE(m_secrets->contains(kept->secretReference()));
    // A deletion clears the remembered target and returns the selection to the overview.
    EXPECT_EQ(m_controller->windowState().deleteTargetID(), std::nullopt);
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::overview());
    EXPECT_EQ(idsOf(reopenedAccounts()), std::vector<QUuid> { kept->id() });
}

// The remembered target wins over a selected account; either one alone is enough; with neither,
// nothing happens.
INSTANTIATE_TEST_SUITE_P(Targets, DeleteSelectedAccountTest,
    ::testing::Values(DeleteCase { "targetOverSelection", 0, 1, 0 },
        DeleteCase { "targetWithoutAccountSelection", 1, -1, 1 }, DeleteCase { "selectionWithoutTarget", -1, 1, 1 },
        DeleteCase { "neither", -1, -1, -1 }),
    [](const auto &info) { return std::string(info.param.name); });

// A target id that matches no account blocks the deletion even though another account is selected,
// and the target is not cleared.
TEST_F(LifecycleActionsTest, DeletingATargetThatIsGoneDoesNothing)
{
    const auto account = richAccount(*this, ConnectionMode::manual, false);
    const QUuid missing = QUuid::createUuid();
    m_controller->windowState().requestDelete(missing);
    m_controller->windowState().setSelection(SidebarSelection::ofAccount(account->id()));

    m_controller->deleteSelectedAccount();

    EXPECT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_controller->windowState().deleteTargetID(), missing);
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
}

// Sample clean-up -----------------------------------------------------------------------------------------------

TEST_F(LifecycleActionsTest, ClearingSampleDataRemovesEverySampleAccountAndItsKey)
{
    // The real account is the remembered target, and a sample account is selected.
    const auto realAccount = richAccount(*this, ConnectionMode::apiKey, false);
    const auto sampleMock = richAccount(*this, ConnectionMode::mock, true);
    const auto sampleWithKey = richAccount(*this, ConnectionMode::apiKey, true);
    m_controller->windowState().requestDelete(realAccount->id());
    m_controller->windowState().setSelection(SidebarSelection::ofAccount(sampleMock->id()));

    m_controller->clearSampleData();

    // Every sample account is removed whatever its connection mode, together with its key; the
    // non-sample account and its key stay.
    EXPECT_EQ(idsOf(m_store->accounts()), std::vector<QUuid> { realAccount->id() });
    EXPECT_TRUE(m_secrets->contains(realAccount->secretReference()));
    EXPECT_FALSE(m_secrets->contains(sampleMock->secretReference()));
    EXPECT_FALSE(m_secrets->contains(sampleWithKey->secretReference()));
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::overview());
    // Clearing sample data leaves the remembered delete target alone.
    EXPECT_EQ(m_controller->windowState().deleteTargetID(), realAccount->id());
    EXPECT_EQ(idsOf(reopenedAccounts()), std::vector<QUuid> { realAccount->id() });
}

// With no sample accounts nothing is saved: the unsaved label edit stays unsaved on disk, and the
// selection is kept.
TEST_F(LifecycleActionsTest, ClearingWithoutSampleAccountsSavesNothing)
{
    const auto account = richAccount(*this, ConnectionMode::manual, false);
    account->setLabel(QStringLiteral("Unsaved edit"));
    m_controller->windowState().setSelection(SidebarSelection::ofAccount(account->id()));

    m_controller->clearSampleData();

    EXPECT_TRUE(m_store->hasChanges());
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_EQ(reopened(account->id())->label(), QStringLiteral("Work org"));
}

// Sign-out and migration ----------------------------------------------------------------------------------------

struct ConversionExpectation {
    // What differs between sign-out and migration: whether the key survives, the identity and
    // model scope left behind, and the sync message shown.
    bool keyKept;
    QString identity;
    QString modelScope;
    QString message;
};

// A detached copy of the account's attributes, history included.
std::unique_ptr<ProviderAccount> copyOf(const ProviderAccount &account)
{
    // The history is copied in a separate step after the stored values.
    auto copy = std::make_unique<ProviderAccount>(account.storedValues());
    copy->setSnapshotHistoryData(account.snapshotHistoryData());
    return copy;
}

// Checks the result both conversions share: sample flag off, metadata cleared (stored as "null"),
// manual mode, needs attention. It also checks that the snapshot, history, refresh time and
// user-entered texts are unchanged.
void expectConverted(const ProviderAccount &account, const ProviderAccount &before, bool keyPresent,
    const ConversionExpectation &expected)
{
    EXPECT_EQ(keyPresent, expected.keyKept);
    EXPECT_FALSE(account.sampleDataEnabled());
    EXPECT_EQ(account.detectedMetadata(), std::nullopt);
    EXPECT_EQ(account.detectedMetadataData(), QByteArray("null"));
    EXPECT_EQ(account.connectionMode(), ConnectionMode::manual);
    EXPECT_EQ(account.identityDetail(), expected.identity);
    EXPECT_EQ(account.modelScope(), expected.modelScope);
    EXPECT_EQ(account.syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(account.syncMessage(), expected.message);
    // Untouched: the numbers and the operator's own texts.
    EXPECT_EQ(account.snapshotData(), before.snapshotData());
    EXPECT_EQ(account.snapshotHistoryData(), before.snapshotHistoryData());
    EXPECT_EQ(account.lastRefreshAt(), before.lastRefreshAt());
    EXPECT_EQ(account.label(), before.label());
    EXPECT_EQ(account.planName(), before.planName());
    EXPECT_EQ(account.agentRosterText(), before.agentRosterText());
    EXPECT_EQ(account.agentCount(), before.agentCount());
}

TEST_F(LifecycleActionsTest, SignOutForgetsTheKeyAndConnection)
{
    const auto account = richAccount(*this, ConnectionMode::apiKey, true);
    const auto beforeAccount = copyOf(*account);
    m_controller->windowState().setSelection(SidebarSelection::ofAccount(account->id()));

    // Signing out removes the key but keeps the identity and model scope, saves at once (no
    // pending changes), and keeps the account selected.
    m_controller->actions().logout(account);

    const ConversionExpectation expected { false, QStringLiteral("proj_9"), QStringLiteral("gpt-4o"),
        QStringLiteral("Signed out \u2014 enter manual limits or reconnect an official API key") };
    expectConverted(*account, *beforeAccount, m_secrets->contains(account->secretReference()), expected);
    EXPECT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(reopened(account->id())->storedValues(), account->storedValues());
}

TEST_F(LifecycleActionsTest, MigrationConvertsOnlyProviderPageAccounts)
{
    // Only the browser-mode account counts as a provider-page connection; the manual one stays
    // identical even though it is also a sample.
    const auto legacy = richAccount(*this, ConnectionMode::browser, true);
    const auto manual = richAccount(*this, ConnectionMode::manual, true);
    const auto legacyBefore = copyOf(*legacy);
    const ProviderAccountValues manualBefore = manual->storedValues();

    m_controller->actions().migrateLegacyBrowserConnections();

    // Migration keeps the key but clears identity and model scope.
    const ConversionExpectation expected { true, QString(), QString(),
        QStringLiteral("Legacy provider link removed \u2014 enter manual limits to monitor this account") };
    expectConverted(*legacy, *legacyBefore, m_secrets->contains(legacy->secretReference()), expected);
    EXPECT_EQ(manual->storedValues(), manualBefore);
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(reopened(legacy->id())->storedValues(), legacy->storedValues());
}

// With no browser-mode accounts the migration writes nothing, so the unsaved label edit never
// reaches disk.
TEST_F(LifecycleActionsTest, MigrationWithoutProviderPageAccountsWritesNothing)
{
    const auto account = richAccount(*this, ConnectionMode::manual, false);
    account->setLabel(QStringLiteral("Unsaved edit"));

    m_controller->actions().migrateLegacyBrowserConnections();

    EXPECT_TRUE(m_store->hasChanges());
    EXPECT_EQ(reopened(account->id())->label(), QStringLiteral("Work org"));
}

// Start-up ------------------------------------------------------------------------------------------------------

TEST_F(LifecycleActionsTest, StartUpMigratesSetsTheBaselineAndAsksForPermission)
{
    const auto legacy = richAccount(*this, ConnectionMode::browser, false);
    // Switching notices on already asks for permission, as the last test shows, so the notifier is
    // cleared to count only the request start-up makes.
    m_settings->setThresholdNotificationsEnabled(true);
    m_notifier->clear();
    // The clock is moved off kNow so the new auto-refresh baseline can be told apart from the
    // fixture's start time.
    m_clock->set(kNow + 42.0);

    m_controller->startUp();

    EXPECT_EQ(legacy->connectionMode(), ConnectionMode::manual);
    EXPECT_EQ(m_controller->refresh().lastAutoRefreshAt(), kNow + 42.0);
    EXPECT_EQ(m_notifier->authorizationRequests(), 1);
}

TEST_F(LifecycleActionsTest, StartUpStartsThePreciseMinuteTick)
{
    // Found by object name; the timer exists before start-up but only runs after it.
    const auto *timer = m_controller->findChild<QTimer *>(QStringLiteral("autoRefreshTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    m_controller->startUp();

    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    // A repeating one-minute tick with a precise timer.
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
}

TEST_F(LifecycleActionsTest, SwitchingNoticesOnAsksForPermissionEachTime)
{
    // With notices off at start-up, no permission is requested.
    m_controller->startUp();
    EXPECT_EQ(m_notifier->authorizationRequests(), 0);

    m_settings->setThresholdNotificationsEnabled(true);
    m_settings->setThresholdNotificationsEnabled(false);
    m_settings->setThresholdNotificationsEnabled(true);

    // Each switch to on asks again, and switching off does not ask, so on, off, on gives two
    // requests.
    EXPECT_EQ(m_notifier->authorizationRequests(), 2);
}

} // namespace
} // namespace tallyvane::test
