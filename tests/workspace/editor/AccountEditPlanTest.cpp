/*
 * Checks AccountEditPlan::make, which turns an editor form and an optional stored account into an
 * AccountEdit or a refusal message. Every plan gets the same fixed time and new id, so results can
 * be compared exactly. The helpers rebuild an account from the planned values and history and read
 * it back through its getters. The tests cover defaults, trimming, the order of the checks, key
 * handling per mode, and which usage, history and metadata a connection change keeps. They also
 * check that the stored account itself is never touched.
 */
#include "workspace/editor/AccountEditPlan.h"
#include "workspace/editor/AgentBudgetLines.h"

#include "store/ProviderAccount.h"
#include "workspace/editor/ManualAllowanceRule.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

constexpr Instant kNow = 731764800.0;
const QUuid kNewID = QUuid::fromString(u"{0E7C6A4B-8B0C-4C1E-9E43-2B5F7D0C9A11}"_qs);

// Returns the plan's AccountEdit. A refusal is reported as a test failure, and an empty edit is
// returned so the test can go on.
AccountEdit planned(const EditorForm &form, const ProviderAccount *existing = nullptr)
{
    auto result = AccountEditPlan::make(form, existing, kNow, kNewID);
    if (const QString *message = std::get_if<QString>(&result)) {
        ADD_FAILURE() << message->toStdString();
        return {};
    }
    return std::get<AccountEdit>(result);
}

// The reverse of planned: returns the refusal message, and fails the test if the plan is accepted.
QString refused(const EditorForm &form, const ProviderAccount *existing = nullptr)
{
    auto result = AccountEditPlan::make(form, existing, kNow, kNewID);
    if (const QString *message = std::get_if<QString>(&result))
        return *message;
    ADD_FAILURE() << "the plan was accepted";
    return {};
}

// A stored account with usage, metadata and sample data, to see what each save keeps.
std::shared_ptr<ProviderAccount> storedAccount(AIProvider provider, ConnectionMode mode, bool sample)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = provider;
    parameters.label = u"Work"_qs;
    parameters.connectionMode = mode;
    parameters.sampleDataEnabled = sample;
    parameters.createdAt = kNow - 1000.0;
    parameters.lastRefreshAt = kNow - 10.0;
    const auto account = ProviderAccount::create(parameters);
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = kNow - 10.0;
    // Both the current snapshot and one history entry are set, so tests can check each one
    // separately for being cleared or kept.
    EXPECT_TRUE(account->setSnapshot(snapshot));
    EXPECT_TRUE(account->record(snapshot));
    ProviderConnectionMetadata metadata;
    metadata.displayName = u"Org"_qs;
    EXPECT_TRUE(account->setDetectedMetadata(metadata));
    return account;
}

// Copies only the fields the tests compare. The key, budget and manual fields keep the form's
// defaults.
EditorForm formFor(const ProviderAccount &account)
{
    EditorForm form;
    form.provider = account.provider();
    form.label = account.label();
    form.connectionMode = account.connectionMode();
    form.sampleDataEnabled = account.sampleDataEnabled();
    form.detectedMetadata = account.detectedMetadata();
    return form;
}

// Rebuilds an account from the planned values and history as a stored account would be, so
// assertions go through the usual getters.
ProviderAccount accountOf(const AccountEdit &edit)
{
    return ProviderAccount(edit.values, edit.history);
}

TEST(AccountEditPlan, NewAccountGetsTheGivenIDAndCreationTime)
{
    EditorForm form;
    form.provider = AIProvider::anthropic;
    // A label of spaces only is replaced by the provider's default label, checked below.
    form.label = u"   "_qs;
    form.sampleDataEnabled = false;
    const AccountEdit edit = planned(form);
    EXPECT_TRUE(edit.isNew);
    const ProviderAccount account = accountOf(edit);
    EXPECT_EQ(account.id(), kNewID);
    EXPECT_EQ(account.createdAt(), kNow);
    EXPECT_EQ(account.label(), u"Claude \u00B7 Personal"_qs);
    // Sample mode is sample data whatever the toggle says.
    EXPECT_TRUE(account.sampleDataEnabled());
    ASSERT_TRUE(account.snapshot());
    EXPECT_EQ(account.snapshot()->source, UsageSource::mock);
    EXPECT_EQ(account.snapshotHistory().size(), 1u);
    EXPECT_EQ(account.syncStatus(), SyncStatus::current);
    EXPECT_EQ(account.syncMessage(), u"Sample snapshot loaded locally"_qs);
    EXPECT_EQ(account.lastRefreshAt(), kNow);
}

TEST(AccountEditPlan, CopiesTrimmedTextsAndStoresEmptyTextsAsValues)
{
    EditorForm form;
    form.label = u"  Work  "_qs;
    form.planName = u" Team "_qs;
    form.identityDetail = u" proj_1\n"_qs;
    form.modelScope = u"  "_qs;
    form.agentScope = u"key:abc "_qs;
    form.agentRosterText = QString();
    form.hasRenewalDate = false;
    // The date is filled in but the flag is off, so no renewal date is stored; the flag alone
    // decides.
    form.renewalDate = kNow + 5.0;
    const ProviderAccount account = accountOf(planned(form));
    EXPECT_EQ(account.label(), u"Work"_qs);
    EXPECT_EQ(account.planName(), u"Team"_qs);
    EXPECT_EQ(account.identityDetail(), u"proj_1"_qs);
    EXPECT_EQ(account.modelScope(), QString(u""_qs));
    EXPECT_EQ(account.agentScope(), u"key:abc"_qs);
    EXPECT_EQ(account.agentRosterText(), QString(u""_qs));
    EXPECT_EQ(account.renewalDate(), std::nullopt);
    form.hasRenewalDate = true;
    EXPECT_EQ(accountOf(planned(form)).renewalDate(), kNow + 5.0);
}

TEST(AccountEditPlan, ReadsTheAgentCountAsAWholeNumber)
{
    // Only a plain run of digits with an optional leading plus is read. A minus sign, a decimal
    // point, a surrounding space, a word, a lone sign and a value too large for qint64 all give 0,
    // as does the empty text.
    const std::pair<const char16_t *, qint64> cases[] = { { u"7", 7 }, { u"+7", 7 }, { u"", 0 }, { u"-2", 0 },
        { u"7.0", 0 }, { u" 7", 0 }, { u"7 ", 0 }, { u"seven", 0 }, { u"99999999999999999999", 0 }, { u"-", 0 } };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(AccountEditPlan::agentCount(QString::fromUtf16(text)), expected)
            << QString::fromUtf16(text).toStdString();
}

TEST(AccountEditPlan, ChecksBudgetsFirstThenTheKeyThenTheManualFields)
{
    EditorForm form;
    form.connectionMode = ConnectionMode::apiKey;
    form.agentBudgetText = u"broken"_qs;
    // A key with a line break, which is only reported once the budget lines pass.
    form.secretInput = u"sk-one\nsk-two"_qs;
    EXPECT_EQ(refused(form), AccountEditPlan::kBudgetLinesMessage);
    // A well-formed six-field budget line, so the next check, the key, decides the refusal.
    form.agentBudgetText = u"Atlas|tokens|1|2|3|4"_qs;
    EXPECT_EQ(refused(form), AccountEditPlan::kKeyLineBreakMessage);

    form.connectionMode = ConnectionMode::manual;
    form.sampleDataEnabled = false;
    form.agentBudgetText = u"broken"_qs;
    form.manualShortLimit = u"x"_qs;
    EXPECT_EQ(refused(form), AccountEditPlan::kBudgetLinesMessage);
    // A budget amount that is no number has its own sentence, still ahead of the manual fields.
    form.agentBudgetText = u"Atlas|tokens|1|2,5||"_qs;
    EXPECT_EQ(refused(form), AgentBudgetLines::unreadAmount(form.agentBudgetText));
    form.agentBudgetText.clear();
    // Under the default locale the hint asks for a period as the decimal mark; the German-locale
    // test below expects the comma instead.
    EXPECT_EQ(refused(form),
        ManualAllowanceRule::kShortNumbers + u" Write numbers with a period as the decimal mark, as in \"2.5\"."_qs);
    // Sample data in manual mode skips the manual checks.
    form.sampleDataEnabled = true;
    // The same failing manual numbers are accepted once sample data is on, and the usage comes
    // from the mock source.
    EXPECT_EQ(accountOf(planned(form)).snapshot()->source, UsageSource::mock);
}

TEST(AccountEditPlan, StoresATrimmedKeyInTheKeyModeOnly)
{
    EditorForm form;
    form.connectionMode = ConnectionMode::apiKey;
    form.secretInput = u"  sk-admin \r\n"_qs;
    // Leading and trailing spaces, the carriage return and the newline are all removed before
    // storing.
    EXPECT_EQ(planned(form).keyToStore, u"sk-admin"_qs);
    form.secretInput = u" \t "_qs;
    // A key of whitespace only counts as none, so nothing is stored and the existing key is left
    // alone.
    EXPECT_EQ(planned(form).keyToStore, std::nullopt);
    // Outside the key mode a typed key is never stored, whatever the field holds.
    for (const ConnectionMode mode : { ConnectionMode::mock, ConnectionMode::manual, ConnectionMode::browser }) {
        form.connectionMode = mode;
        form.secretInput = u"sk-admin"_qs;
        EXPECT_EQ(planned(form).keyToStore, std::nullopt) << rawValue(mode).toStdString();
    }
}

TEST(AccountEditPlan, KeyModeTurnsSampleDataOffAndClearsItsUsage)
{
    const auto existing = storedAccount(AIProvider::openAI, ConnectionMode::apiKey, false);
    EditorForm form = formFor(*existing);
    // The toggle is turned on in the form, but the key mode overrides it.
    form.sampleDataEnabled = true;
    const ProviderAccount account = accountOf(planned(form, existing.get()));
    EXPECT_FALSE(account.sampleDataEnabled());
    EXPECT_EQ(account.snapshot(), std::nullopt);
    EXPECT_EQ(account.snapshotHistoryData(), std::nullopt);
    EXPECT_EQ(account.lastRefreshAt(), std::nullopt);
    EXPECT_EQ(account.syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(account.syncMessage(), u"Add a manual allowance or refresh with an official API connection"_qs);

    // Nothing changed and the toggle off: the usage stays.
    form.sampleDataEnabled = false;
    const ProviderAccount kept = accountOf(planned(form, existing.get()));
    EXPECT_EQ(kept.snapshot(), existing->snapshot());
    EXPECT_EQ(kept.snapshotHistory().size(), 1u);
    EXPECT_EQ(kept.detectedMetadata(), existing->detectedMetadata());
}

// One change of provider or mode, with the key decision and metadata outcome the plan must reach.
struct ChangeCase {
    const char *name;
    AIProvider fromProvider;
    ConnectionMode fromMode;
    AIProvider toProvider;
    ConnectionMode toMode;
    // removeKey is the expected removeStoredKey. keepsMetadata says whether detected metadata
    // survives the change.
    bool removeKey;
    bool keepsMetadata;
};

class ConnectionChange : public ::testing::TestWithParam<ChangeCase> { };

TEST_P(ConnectionChange, ResetsTheUsageAndDecidesTheKey)
{
    const ChangeCase &c = GetParam();
    const auto existing = storedAccount(c.fromProvider, c.fromMode, false);
    EditorForm form = formFor(*existing);
    form.provider = c.toProvider;
    form.connectionMode = c.toMode;
    // The toggle is off, so the usage is not reset by sample data but only by the change itself.
    form.sampleDataEnabled = false;
    const AccountEdit edit = planned(form, existing.get());
    EXPECT_FALSE(edit.isNew);
    EXPECT_EQ(edit.removeStoredKey, c.removeKey) << c.name;
    const ProviderAccount account = accountOf(edit);
    EXPECT_EQ(account.id(), existing->id());
    EXPECT_EQ(account.snapshot(), std::nullopt) << c.name;
    EXPECT_EQ(account.snapshotHistoryData(), std::nullopt) << c.name;
    EXPECT_EQ(account.detectedMetadata().has_value(), c.keepsMetadata) << c.name;
    // The change's own message never survives: the mode's status follows.
    EXPECT_NE(account.syncMessage(), u"Connection changed; refresh this subscription to establish a new snapshot"_qs);
}

// Test names are the case indices; the readable names appear only in failure messages.
INSTANTIATE_TEST_SUITE_P(Edits, ConnectionChange,
    ::testing::Values(ChangeCase { "key to manual", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
                          ConnectionMode::manual, true, false },
        ChangeCase { "key to page", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
            ConnectionMode::browser, true, true },
        ChangeCase { "manual provider change", AIProvider::anthropic, ConnectionMode::manual, AIProvider::gemini,
            ConnectionMode::manual, true, false },
        ChangeCase { "manual to key", AIProvider::openAI, ConnectionMode::manual, AIProvider::openAI,
            ConnectionMode::apiKey, false, true }),
    [](const auto &info) { return std::to_string(info.index); });

// The plan works on copies: neither an accepted nor a refused plan alters the stored account's
// values.
TEST(AccountEditPlan, LeavesTheLiveAccountUntouched)
{
    const auto existing = storedAccount(AIProvider::openAI, ConnectionMode::apiKey, false);
    const ProviderAccountValues before = existing->storedValues();
    EditorForm form = formFor(*existing);
    form.provider = AIProvider::anthropic;
    form.connectionMode = ConnectionMode::manual;
    form.sampleDataEnabled = false;
    form.label = u"Changed"_qs;
    form.manualShortLimit = u"10"_qs;
    form.manualShortUsed = u"1"_qs;
    const AccountEdit edit = planned(form, existing.get());
    EXPECT_EQ(existing->storedValues(), before);
    // The manual short limit and usage become exactly one window in the planned snapshot.
    EXPECT_EQ(ProviderAccount(edit.values).snapshot()->windows.size(), 1u);
    form.manualShortLimit = u"x"_qs;
    // The refusal's message is not checked here; only that nothing leaked into the live account.
    refused(form, existing.get());
    EXPECT_EQ(existing->storedValues(), before);
}

TEST(AccountEditPlan, FormerSampleDataLeavesNoUsageBehind)
{
    const auto existing = storedAccount(AIProvider::anthropic, ConnectionMode::manual, true);
    EditorForm form = formFor(*existing);
    form.sampleDataEnabled = false;
    form.manualWeeklyLimit = u"100"_qs;
    form.manualWeeklyUsed = u"5"_qs;
    const ProviderAccount account = accountOf(planned(form, existing.get()));
    EXPECT_FALSE(account.sampleDataEnabled());
    // The single history entry is the new manual snapshot; the sample entry is not carried over.
    EXPECT_EQ(account.snapshotHistory().size(), 1u);
    EXPECT_EQ(account.snapshot()->source, UsageSource::manual);
    // With only the weekly allowance filled in, the status is partial.
    EXPECT_EQ(account.syncStatus(), SyncStatus::partial);
}

TEST(AccountEditPlan, BrowserModeAsksForManualTracking)
{
    EditorForm form;
    form.connectionMode = ConnectionMode::browser;
    // A default form in browser mode, with no key and no manual numbers.
    const ProviderAccount account = accountOf(planned(form));
    EXPECT_FALSE(account.sampleDataEnabled());
    EXPECT_EQ(account.snapshot(), std::nullopt);
    EXPECT_EQ(account.syncMessage(),
        u"Provider page opened for reference \u2014 choose Manual tracking to monitor limits"_qs);
}

// Typed texts win over detected metadata, even empty ones. The metadata is kept whole, but its
// identity and model scope do not fill the account's fields.
TEST(AccountEditPlan, FormTextsReplaceWhatMetadataWouldFill)
{
    EditorForm form;
    form.connectionMode = ConnectionMode::apiKey;
    ProviderConnectionMetadata metadata;
    metadata.identityDetail = u"proj_detected"_qs;
    metadata.modelScope = u"gpt-4o"_qs;
    form.detectedMetadata = metadata;
    form.identityDetail = QString();
    const ProviderAccount account = accountOf(planned(form));
    EXPECT_EQ(account.detectedMetadata(), metadata);
    EXPECT_EQ(account.identityDetail(), QString(u""_qs));
    EXPECT_EQ(account.modelScope(), QString(u""_qs));
}

} // namespace
} // namespace tallyvane
