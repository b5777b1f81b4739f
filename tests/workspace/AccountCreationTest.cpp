/*
 * Tests how the controller's createOnboardingAccount turns an onboarding draft into a stored
 * account, using the WorkspaceFixture's controller, store, secret store and helpers that reopen
 * storage or force save failures. A parameterized suite runs one draft per connection mode. It
 * checks the account's attributes, sync status and message, first snapshot, keychain entry,
 * sidebar selection and persisted values. Detail tests cover the sample and manual snapshots,
 * label fallback, and rollback when the keychain or the store refuses to save. The last group
 * calls AccountActions::onboardingManualWindows and manualResetNote directly, without the fixture.
 */
#include "domain/MockDataFactory.h"
#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "workspace/WorkspaceFixture.h"
#include "workspace/onboarding/OnboardingPageRules.h"

#include <QSignalSpy>

#include <functional>

namespace tallyvane::test {
namespace {

// A fixed instant after kNow, used as the typed manual reset. The weekly reset is placed further
// after it.
constexpr Instant kResetAt = WorkspaceFixture::kNow + 7200.0;
// Lies before kNow, so the case with detected caps can show that lastRefreshAt comes from the
// metadata's capturedAt rather than from the creation time.
constexpr Instant kDetectedAt = WorkspaceFixture::kNow - 600.0;

// Builds a draft with a label padded by spaces and a newline, so the label check has something for
// normalizedLabel to trim. OpenAI gets the api account kind and every other provider gets
// consumer. The reset modes keep their defaults.
OnboardingDraft draftFor(AIProvider provider, ConnectionMode mode)
{
    OnboardingDraft draft;
    draft.provider = provider;
    draft.label = QStringLiteral("  Team plan \n");
    draft.connectionMode = mode;
    draft.accountKind = provider == AIProvider::openAI ? AccountKind::api : AccountKind::consumer;
    draft.manualShortReset = kResetAt;
    draft.manualWeeklyReset = kResetAt + 86400.0;
    return draft;
}

// Gives metadata with a fixed identifier and model scope. withWindows adds one request window that
// has only a limit. The api-key cases use that window to decide between partial and
// needsAttention.
ProviderConnectionMetadata detectedMetadata(bool withWindows)
{
    ProviderConnectionMetadata metadata;
    metadata.displayName = QStringLiteral("Acme org");
    metadata.connectionIdentifier = QStringLiteral("proj_123");
    metadata.modelScope = QStringLiteral("gpt-4o");
    metadata.sourceDescription = QStringLiteral("Official provider usage API");
    metadata.capturedAt = kDetectedAt;
    if (withWindows) {
        UsageWindow window;
        window.id = QStringLiteral("requests-rate-window");
        window.title = QStringLiteral("Requests / minute");
        window.unit = UsageUnit::requests;
        window.horizon = UsageHorizon::shortTerm;
        window.limit = 500.0;
        metadata.windows = { window };
    }
    return metadata;
}

// Expected outcome for one parameterized run. name becomes the gtest suffix through the naming
// lambda below, so it must be a valid test-name identifier.
struct CreationCase {
    const char *name;
    // A factory rather than a value, so each run builds its own draft.
    std::function<OnboardingDraft()> draft;
    SyncStatus status;
    QString message;
    bool sample;
    // Window ids of the first snapshot, empty when there is none.
    std::vector<QString> windowIDs;
    // Expected refresh time. It is set only for cases that produce a snapshot.
    std::optional<Instant> lastRefreshAt;
};

class AccountCreationTest : public WorkspaceFixture, public ::testing::WithParamInterface<CreationCase> { };

// The draft is rebuilt from the case and then compared against the created account field by field.
TEST_P(AccountCreationTest, SetsTheAttributesStatusAndMessageOfItsMode)
{
    const CreationCase &expected = GetParam();
    const OnboardingDraft draft = expected.draft();
    // The spy is attached before creation, so its count reflects only the selection changes caused
    // by createOnboardingAccount.
    QSignalSpy selectionSpy(&m_controller->windowState(), &WindowState::selectionChanged);

    ASSERT_TRUE(m_controller->createOnboardingAccount(draft));

    // The fixture store starts empty here, so the single account is the one just created.
    ASSERT_EQ(m_store->accounts().size(), 1u);
    const auto account = m_store->accounts().front();
    EXPECT_EQ(account->provider(), draft.provider);
    EXPECT_EQ(account->label(), draft.normalizedLabel());
    EXPECT_EQ(account->accountKind(), draft.accountKind);
    EXPECT_EQ(account->planName(), QString());
    EXPECT_EQ(account->connectionMode(), draft.connectionMode);
    EXPECT_EQ(account->createdAt(), kNow);
    EXPECT_EQ(account->syncStatus(), expected.status);
    EXPECT_EQ(account->syncMessage(), expected.message);
    EXPECT_EQ(account->sampleDataEnabled(), expected.sample);
    EXPECT_EQ(account->lastRefreshAt(), expected.lastRefreshAt);
    // Detected metadata is stored and fills the identity and model scope in every mode; the rest keeps its defaults.
    EXPECT_EQ(account->detectedMetadata(), draft.connectionMetadata);
    const bool detected = draft.connectionMetadata.has_value();
    EXPECT_EQ(account->identityDetail(), detected ? QStringLiteral("proj_123") : QString());
    EXPECT_EQ(account->modelScope(), detected ? QStringLiteral("gpt-4o") : QString());
    EXPECT_EQ(account->agentScope(), QString());
    EXPECT_EQ(account->agentRosterText(), QString());
    EXPECT_TRUE(account->agentBudgets().empty());
    EXPECT_EQ(account->agentCount(), 0);
    EXPECT_EQ(account->renewalDate(), std::nullopt);

    const std::optional<UsageSnapshot> snapshot = account->snapshot();
    // A snapshot must exist exactly when the case lists window ids.
    ASSERT_EQ(snapshot.has_value(), !expected.windowIDs.empty());
    if (snapshot) {
        std::vector<QString> ids;
        for (const UsageWindow &window : snapshot->windows)
            ids.push_back(window.id);
        EXPECT_EQ(ids, expected.windowIDs);
        // The first snapshot is also the first entry of the history.
        EXPECT_EQ(account->snapshotHistory(), std::vector<UsageSnapshot> { *snapshot });
    } else {
        EXPECT_TRUE(account->snapshotHistory().empty());
    }

    // The key is stored only for an account that connects with one, exactly as typed.
    EXPECT_EQ(KeychainStore::read(account->secretReference()),
        draft.connectionMode == ConnectionMode::apiKey ? std::optional<QString>(draft.apiKey) : std::nullopt);

    // Creation selects the new account and emits exactly one selection change.
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_EQ(selectionSpy.count(), 1);
    // Reloads the account from storage. Comparing storedValues proves that every persisted field
    // matches the in-memory account.
    const auto stored = reopened(account->id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->storedValues(), account->storedValues());
}

// Manual Anthropic draft. shortPair gives 12 used of 50 and weeklyPair gives 120 used of 500. With
// only the weekly pair set, the snapshot's history point is 120.
OnboardingDraft manualDraft(bool shortPair, bool weeklyPair)
{
    OnboardingDraft draft = draftFor(AIProvider::anthropic, ConnectionMode::manual);
    if (shortPair) {
        draft.manualShortUsed = 12.0;
        draft.manualShortLimit = 50.0;
    }
    if (weeklyPair) {
        draft.manualWeeklyUsed = 120.0;
        draft.manualWeeklyLimit = 500.0;
    }
    return draft;
}

// The key has surrounding spaces and a non-ASCII letter. The parameterized test reads it back
// unchanged, so the key is neither trimmed nor re-encoded.
OnboardingDraft apiKeyDraft(std::optional<ProviderConnectionMetadata> metadata)
{
    OnboardingDraft draft = draftFor(AIProvider::openAI, ConnectionMode::apiKey);
    draft.apiKey = QStringLiteral(" sk-admin-\u00E9 ");
    draft.connectionMetadata = std::move(metadata);
    return draft;
}

// Eight cases. Manual mode gives needsAttention with no complete pair, partial with one pair and
// current with both. An api key with a detected window gives partial and takes its refresh time
// from kDetectedAt. Without windows or without metadata it gives needsAttention and no snapshot.
// Only mock mode enables sample data.
INSTANTIATE_TEST_SUITE_P(Modes, AccountCreationTest,
    ::testing::Values(
        CreationCase { "mock", [] { return draftFor(AIProvider::gemini, ConnectionMode::mock); }, SyncStatus::current,
            QStringLiteral("Sample snapshot loaded locally"), true,
            { QStringLiteral("gemini-messages-five-hours"), QStringLiteral("gemini-messages-seven-days") },
            WorkspaceFixture::kNow },
        CreationCase { "manualWithoutWindows", [] { return manualDraft(false, false); }, SyncStatus::needsAttention,
            QStringLiteral("Add a limit from Edit Subscription when you\u2019re ready"), false, {}, std::nullopt },
        CreationCase { "manualWeeklyOnly", [] { return manualDraft(false, true); }, SyncStatus::partial,
            QStringLiteral("One manual window is being tracked"), false, { QStringLiteral("onboarding-weekly") },
            WorkspaceFixture::kNow },
        CreationCase { "manualBoth", [] { return manualDraft(true, true); }, SyncStatus::current,
            QStringLiteral("Manual limits saved"), false,
            { QStringLiteral("onboarding-short"), QStringLiteral("onboarding-weekly") }, WorkspaceFixture::kNow },
        CreationCase { "apiKeyWithDetectedCaps", [] { return apiKeyDraft(detectedMetadata(true)); },
            SyncStatus::partial, QStringLiteral("Connected \u2014 caps detected; refresh for current usage"), false,
            { QStringLiteral("requests-rate-window") }, kDetectedAt },
        CreationCase { "apiKeyWithoutCaps", [] { return apiKeyDraft(detectedMetadata(false)); },
            SyncStatus::needsAttention, QStringLiteral("Key verified \u2014 press Refresh for the first usage signal"),
            false, {}, std::nullopt },
        CreationCase { "apiKeyWithoutMetadata", [] { return apiKeyDraft(std::nullopt); }, SyncStatus::needsAttention,
            QStringLiteral("Key verified \u2014 press Refresh for the first usage signal"), false, {}, std::nullopt },
        CreationCase { "browser", [] { return draftFor(AIProvider::xAI, ConnectionMode::browser); },
            SyncStatus::needsAttention,
            QStringLiteral("Provider page opened for reference \u2014 choose Manual tracking to monitor limits"), false,
            {}, std::nullopt }),
    [](const ::testing::TestParamInfo<CreationCase> &info) { return std::string(info.param.name); });

using AccountCreationDetailTest = WorkspaceFixture;

// Expected history entry: one point at kNow in messages. manualDraft never sets a unit, so the
// draft's default unit must yield messages for the comparison to pass.
UsagePoint point(double value)
{
    UsagePoint point;
    point.date = WorkspaceFixture::kNow;
    point.value = value;
    point.unit = UsageUnit::messages;
    return point;
}

// The mock account's snapshot equals the factory sample for the same id, provider and kNow, so the
// sample is deterministic for those inputs.
TEST_F(AccountCreationDetailTest, MockAccountStartsFromTheSampleSnapshot)
{
    ASSERT_TRUE(m_controller->createOnboardingAccount(draftFor(AIProvider::openAI, ConnectionMode::mock)));
    const auto account = m_store->accounts().front();
    EXPECT_EQ(account->snapshot(), MockDataFactory::snapshot(account->id(), AIProvider::openAI, kNow));
}

// Two creations share one fixture. back() picks the newest account each time.
TEST_F(AccountCreationDetailTest, FirstManualSnapshotHasOnePointFromTheFirstWindow)
{
    ASSERT_TRUE(m_controller->createOnboardingAccount(manualDraft(false, true)));
    const auto weeklyOnly = m_store->accounts().back()->snapshot();
    ASSERT_TRUE(weeklyOnly);
    EXPECT_EQ(weeklyOnly->source, UsageSource::manual);
    EXPECT_EQ(weeklyOnly->capturedAt, kNow);
    // With one pair missing, the snapshot carries a single warning.
    EXPECT_EQ(weeklyOnly->warnings, std::vector<QString> { QStringLiteral("Only one manual window is configured.") });
    EXPECT_EQ(weeklyOnly->history, std::vector<UsagePoint> { point(120.0) });
    EXPECT_TRUE(weeklyOnly->billingHistory.empty());
    EXPECT_TRUE(weeklyOnly->modelSummaries.empty());

    ASSERT_TRUE(m_controller->createOnboardingAccount(manualDraft(true, true)));
    const auto both = m_store->accounts().back()->snapshot();
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->warnings.empty());
    // With both pairs, the history point is the short window's 12 rather than the weekly 120,
    // because the short window comes first.
    EXPECT_EQ(both->history, std::vector<UsagePoint> { point(12.0) });
}

// Manual mode with metadata that has no windows still takes its identity and model scope from the
// detected connection identifier and model scope.
TEST_F(AccountCreationDetailTest, DetectedMetadataIsAppliedInEveryMode)
{
    OnboardingDraft draft = draftFor(AIProvider::openAI, ConnectionMode::manual);
    draft.connectionMetadata = detectedMetadata(false);
    ASSERT_TRUE(m_controller->createOnboardingAccount(draft));
    const auto account = m_store->accounts().front();
    EXPECT_EQ(account->detectedMetadata(), draft.connectionMetadata);
    EXPECT_EQ(account->identityText(), QStringLiteral("proj_123"));
    EXPECT_EQ(account->modelScopeText(), QStringLiteral("gpt-4o"));
}

// A label of only whitespace falls back to a name built from the provider and the consumer kind.
TEST_F(AccountCreationDetailTest, BlankLabelNamesTheAccountAfterItsProvider)
{
    OnboardingDraft draft = draftFor(AIProvider::anthropic, ConnectionMode::mock);
    draft.label = QStringLiteral(" \t ");
    ASSERT_TRUE(m_controller->createOnboardingAccount(draft));
    EXPECT_EQ(m_store->accounts().front()->label(), QStringLiteral("Claude \u00B7 Personal"));
}

// The keychain is told to fail with that status. Creation must return false and leave no account,
// no pending store change, no secret, no selection signal and nothing on disk.
TEST_F(AccountCreationDetailTest, FailedKeySaveInsertsNothing)
{
    m_secrets->failSaves(-25308);
    QSignalSpy selectionSpy(&m_controller->windowState(), &WindowState::selectionChanged);

    EXPECT_FALSE(m_controller->createOnboardingAccount(apiKeyDraft(detectedMetadata(true))));

    EXPECT_TRUE(m_store->accounts().empty());
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(m_secrets->itemCount(), 0);
    EXPECT_EQ(selectionSpy.count(), 0);
    EXPECT_TRUE(reopenedAccounts().empty());
}

// The store save fails after the key has been written. The key must be removed again, and the
// selection set beforehand must stay on the provider.
TEST_F(AccountCreationDetailTest, FailedStoreSaveRemovesTheKeyAndTheAccount)
{
    failSaves(true);
    m_controller->windowState().setSelection(SidebarSelection::ofProvider(AIProvider::openAI));

    EXPECT_FALSE(m_controller->createOnboardingAccount(apiKeyDraft(std::nullopt)));

    EXPECT_TRUE(m_store->accounts().empty());
    EXPECT_EQ(m_secrets->itemCount(), 0);
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofProvider(AIProvider::openAI));

    // A later successful save must not write the withdrawn account.
    failSaves(false);
    // Saving again once saves work proves that the failed account was withdrawn from the store,
    // not just left unsaved.
    EXPECT_TRUE(m_store->save());
    EXPECT_TRUE(reopenedAccounts().empty());
}

// Each failure reaches the caller as one sentence through the optional out parameter. The keychain
// causes map to their fixed messages, and a store failure embeds the database error text.
TEST_F(AccountCreationDetailTest, EachFailureGetsTheWizardsSentenceForIt)
{
    using Cause = KeychainError::Cause;
    const struct {
        const char *name;
        std::optional<Cause> keyFailure;
        bool readOnlyStore;
        QString sentence;
    } cases[] = {
        { "no Secret Service", Cause::noSecretService, false, KeychainError::kNoSecretServiceMessage },
        { "keyring refused", Cause::failed, false, OnboardingPageRules::kKeyNotSaved },
        { "read-only store", std::nullopt, true,
            QStringLiteral("We couldn\u2019t save this account locally (attempt to write a readonly database). Your "
                           "setup is still here; try again.") },
    };
    // Both fault switches are reset at the end of each iteration, so every case starts from a
    // working keychain and a writable store.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only cases that name a keychain cause make the secret store fail. The store case leaves
        // the keychain working so that its key write succeeds first.
        if (c.keyFailure)
            m_secrets->failSaves(-1, *c.keyFailure);
        makeStoreReadOnly(c.readOnlyStore);
        QString failure;
        EXPECT_FALSE(m_controller->createOnboardingAccount(apiKeyDraft(detectedMetadata(true)), &failure));
        EXPECT_EQ(failure, c.sentence);
        // Nothing is saved half-way: no account without its key, no key without its account.
        EXPECT_TRUE(m_store->accounts().empty());
        EXPECT_EQ(m_secrets->itemCount(), 0);
        m_secrets->failSaves(std::nullopt);
        makeStoreReadOnly(false);
    }
    EXPECT_TRUE(reopenedAccounts().empty());
}

// The same draft fails first at the keychain, then at the store, and then succeeds. Exactly one
// account, one secret and one stored row show that failed attempts leave nothing behind to
// duplicate.
TEST_F(AccountCreationDetailTest, RetryAfterAFailureYieldsOneAccount)
{
    const OnboardingDraft draft = apiKeyDraft(detectedMetadata(true));
    m_secrets->failSaves(-25308);
    EXPECT_FALSE(m_controller->createOnboardingAccount(draft));
    m_secrets->failSaves(std::nullopt);
    failSaves(true);
    EXPECT_FALSE(m_controller->createOnboardingAccount(draft));
    failSaves(false);

    EXPECT_TRUE(m_controller->createOnboardingAccount(draft));

    ASSERT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_secrets->itemCount(), 1);
    EXPECT_TRUE(m_secrets->contains(m_store->accounts().front()->secretReference()));
    const auto stored = reopenedAccounts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->id(), m_store->accounts().front()->id());
}

// A second account is blocked from saving and then changed, so the store still holds unsaved
// changes when the new account is created.
TEST_F(AccountCreationDetailTest, AnotherAccountThatCannotBeSavedLeavesTheCreationSaved)
{
    const auto blocked = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Blocked")));
    ASSERT_TRUE(refuseChangesOfAccount(QStringLiteral("Blocked")));
    blocked->setSyncMessage(QStringLiteral("Refresh completed"));

    ASSERT_TRUE(m_controller->createOnboardingAccount(apiKeyDraft(std::nullopt)));

    ASSERT_EQ(m_store->accounts().size(), 2u);
    const auto created = m_store->accounts().back();
    EXPECT_EQ(m_controller->windowState().selection(), SidebarSelection::ofAccount(created->id()));
    EXPECT_TRUE(m_secrets->contains(created->secretReference()));
    // The blocked account keeps its pending change while the created one is fully saved, so one
    // account's refusal does not fail the creation.
    EXPECT_TRUE(m_store->hasChanges(*blocked));
    EXPECT_FALSE(m_store->hasChanges(*created));
    ASSERT_NE(reopened(created->id()), nullptr);
}

// Manual windows ------------------------------------------------------------------------------------------------

TEST(OnboardingManualWindowsTest, BuildsAWindowOnlyForACompletePair)
{
    // Four optional amounts and the window ids expected from them.
    struct Case {
        std::optional<double> shortUsed, shortLimit, weeklyUsed, weeklyLimit;
        std::vector<QString> ids;
    };
    // A window is built only when both its used amount and its limit are present. A short used
    // amount paired with a weekly limit builds nothing.
    const Case cases[] = {
        { std::nullopt, std::nullopt, std::nullopt, std::nullopt, {} },
        { 5.0, std::nullopt, std::nullopt, 100.0, {} },
        { 5.0, 10.0, std::nullopt, std::nullopt, { QStringLiteral("onboarding-short") } },
        { std::nullopt, std::nullopt, 50.0, 100.0, { QStringLiteral("onboarding-weekly") } },
        // Amounts are taken as they are: the wizard has already checked them.
        { -5.0, 1.0, 500.0, 100.0, { QStringLiteral("onboarding-short"), QStringLiteral("onboarding-weekly") } },
    };
    for (const Case &testCase : cases) {
        OnboardingDraft draft;
        draft.manualShortUsed = testCase.shortUsed;
        draft.manualShortLimit = testCase.shortLimit;
        draft.manualWeeklyUsed = testCase.weeklyUsed;
        draft.manualWeeklyLimit = testCase.weeklyLimit;
        std::vector<QString> ids;
        for (const UsageWindow &window : AccountActions::onboardingManualWindows(draft))
            ids.push_back(window.id);
        EXPECT_EQ(ids, testCase.ids);
    }
}

// The short window uses setTime, so its reset is kept. The weekly window uses notProvided, so its
// reset is dropped and its note gains a suffix, even though a time is present.
TEST(OnboardingManualWindowsTest, WindowsCarryTheDraftsUnitResetAndNote)
{
    OnboardingDraft draft;
    draft.manualUnit = UsageUnit::dollars;
    draft.manualShortUsed = 3.0;
    draft.manualShortLimit = 10.0;
    draft.manualWeeklyUsed = 30.0;
    draft.manualWeeklyLimit = 100.0;
    draft.manualShortResetMode = OnboardingResetMode::setTime;
    draft.manualShortReset = kResetAt;
    draft.manualWeeklyResetMode = OnboardingResetMode::notProvided;
    draft.manualWeeklyReset = kResetAt;

    // The short window comes before the weekly one.
    const std::vector<UsageWindow> windows = AccountActions::onboardingManualWindows(draft);

    ASSERT_EQ(windows.size(), 2u);
    UsageWindow expectedShort;
    expectedShort.id = QStringLiteral("onboarding-short");
    // The title is the unit name with a capital first letter, followed by the window's horizon
    // text.
    expectedShort.title = QStringLiteral("Usd / current window");
    expectedShort.unit = UsageUnit::dollars;
    expectedShort.horizon = UsageHorizon::shortTerm;
    expectedShort.used = 3.0;
    expectedShort.limit = 10.0;
    expectedShort.resetAt = kResetAt;
    expectedShort.note = QStringLiteral("Operator-entered");
    EXPECT_EQ(windows[0], expectedShort);

    UsageWindow expectedWeekly = expectedShort;
    expectedWeekly.id = QStringLiteral("onboarding-weekly");
    expectedWeekly.title = QStringLiteral("Usd / weekly");
    expectedWeekly.horizon = UsageHorizon::weekly;
    expectedWeekly.used = 30.0;
    expectedWeekly.limit = 100.0;
    // The picker always holds a date; only "I know the reset time" makes it count.
    expectedWeekly.resetAt = std::nullopt;
    expectedWeekly.note = QStringLiteral("Operator-entered \u00B7 reset not provided");
    EXPECT_EQ(windows[1], expectedWeekly);
}

// Only the short pair is set, so front() is the short window. The messages unit shows up as
// "Messages" in its title.
TEST(OnboardingManualWindowsTest, TitlesCapitaliseTheUnit)
{
    OnboardingDraft draft;
    draft.manualShortUsed = 1.0;
    draft.manualShortLimit = 2.0;
    draft.manualUnit = UsageUnit::messages;
    EXPECT_EQ(
        AccountActions::onboardingManualWindows(draft).front().title, QStringLiteral("Messages / current window"));
}

// setTime gives the bare note. The other two modes append a suffix after a middle dot.
TEST(ManualResetNoteTest, NamesTheResetMode)
{
    EXPECT_EQ(AccountActions::manualResetNote(OnboardingResetMode::later),
        QStringLiteral("Operator-entered \u00B7 reset to add later"));
    EXPECT_EQ(AccountActions::manualResetNote(OnboardingResetMode::notProvided),
        QStringLiteral("Operator-entered \u00B7 reset not provided"));
    EXPECT_EQ(AccountActions::manualResetNote(OnboardingResetMode::setTime), QStringLiteral("Operator-entered"));
}

} // namespace
} // namespace tallyvane::test
