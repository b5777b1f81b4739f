/*
 * Checks how EditorFormLoader::load fills an EditorForm from an account (or null for a new one),
 * the user settings and a current instant taken from AppFixture. A new account gets the defaults.
 * An existing account has its fields copied, and stored data that does not read counts as absent.
 * The manual usage fields are seeded from the first suitable window of the account's snapshot.
 * renewalDefault is tested separately for calendar-month steps.
 */
#include "workspace/editor/EditorFormLoader.h"

#include "support/AppFixture.h"

#include <QDate>
#include <QSettings>
#include <QTime>

namespace tallyvane::test {
namespace {

using EditorFormLoaderTest = AppFixture;

// Builds the instant from a local date and time, so the expected values follow the test's time
// zone.
Instant localInstant(int year, int month, int day, int hour, int minute)
{
    return instantFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// The title simply copies the id; only unit, horizon, amounts and reset matter to the loader here.
UsageWindow window(const QString &id, UsageUnit unit, UsageHorizon horizon, std::optional<double> used,
    std::optional<double> limit, std::optional<Instant> resetAt)
{
    UsageWindow result;
    result.id = id;
    result.title = id;
    result.unit = unit;
    result.horizon = horizon;
    result.used = used;
    result.limit = limit;
    result.resetAt = resetAt;
    return result;
}

// Sets a manual snapshot only when windows are given, so an empty list leaves the account with no
// snapshot at all.
std::shared_ptr<ProviderAccount> accountWith(AccountKind kind, const std::vector<UsageWindow> &windows)
{
    ProviderAccount::Parameters parameters;
    parameters.label = u"Work"_qs;
    parameters.accountKind = kind;
    const auto account = ProviderAccount::create(parameters);
    if (!windows.empty()) {
        UsageSnapshot snapshot;
        snapshot.source = UsageSource::manual;
        snapshot.windows = windows;
        EXPECT_TRUE(account->setSnapshot(snapshot));
    }
    return account;
}

TEST_F(EditorFormLoaderTest, NewAccountStartsFromTheDefaults)
{
    // A null account means a new one: the whole form must equal a default EditorForm, apart from a
    // renewal date one month ahead and both manual resets set to now.
    const EditorForm form = EditorFormLoader::load(nullptr, *m_settings, kNow);
    EditorForm expected;
    expected.renewalDate = EditorFormLoader::renewalDefault(kNow);
    expected.manualShortReset = kNow;
    expected.manualWeeklyReset = kNow;
    EXPECT_EQ(form, expected);
    EXPECT_EQ(form.provider, AIProvider::openAI);
    EXPECT_EQ(form.accountKind, AccountKind::consumer);
    EXPECT_EQ(form.connectionMode, ConnectionMode::mock);
    EXPECT_EQ(form.agentCount, u"0"_qs);
    EXPECT_EQ(form.manualUnit, UsageUnit::requests);
    EXPECT_TRUE(form.sampleDataEnabled);
    // The renewal date is filled in as a suggestion but is not marked as set.
    EXPECT_FALSE(form.hasRenewalDate);
}

// The sample default of a new account follows the setting; a value of another type counts as absent.
TEST_F(EditorFormLoaderTest, NewAccountTakesTheSampleDefaultFromTheSetting)
{
    const auto sampleDefault = [this] { return EditorFormLoader::load(nullptr, *m_settings, kNow).sampleDataEnabled; };
    EXPECT_TRUE(sampleDefault());
    m_settings->setUseSampleDataByDefault(false);
    EXPECT_FALSE(sampleDefault());
    // A string is not a bool, so the setting counts as absent and the default true returns.
    m_settings->setValue(UserSettings::kUseSampleDataByDefault, u"no"_qs);
    EXPECT_TRUE(sampleDefault());
    // An integer 0 is treated the same way; only a real bool value is honoured.
    m_settings->setValue(UserSettings::kUseSampleDataByDefault, 0);
    EXPECT_TRUE(sampleDefault());

    // An existing account keeps its own flag whatever the setting says.
    m_settings->setUseSampleDataByDefault(false);
    // The account's Parameters never set sampleDataEnabled, yet it loads as true while the setting
    // says false.
    const auto account = accountWith(AccountKind::consumer, {});
    EXPECT_TRUE(EditorFormLoader::load(account.get(), *m_settings, kNow).sampleDataEnabled);
}

TEST_F(EditorFormLoaderTest, RenewalDefaultIsOneCalendarMonthAhead)
{
    struct Case {
        Instant now;
        Instant expected;
    };
    // Jan 31 moves to Feb 29 in 2024 and Feb 28 in 2023, so the day is clamped to the month's end.
    // Dec 31 moves to Jan 31 of the next year. The time of day is kept.
    const Case cases[] = {
        { localInstant(2024, 1, 31, 9, 30), localInstant(2024, 2, 29, 9, 30) },
        { localInstant(2023, 1, 31, 9, 30), localInstant(2023, 2, 28, 9, 30) },
        { localInstant(2024, 3, 15, 23, 5), localInstant(2024, 4, 15, 23, 5) },
        { localInstant(2024, 12, 31, 0, 0), localInstant(2025, 1, 31, 0, 0) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorFormLoader::renewalDefault(c.now), c.expected) << c.now;
    // Beyond the calendar: now.
    EXPECT_EQ(EditorFormLoader::renewalDefault(1e300), 1e300);
}

TEST_F(EditorFormLoaderTest, ExistingAccountCopiesItsFields)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::anthropic;
    // A label of two spaces must come back untrimmed.
    parameters.label = u"  "_qs;
    parameters.accountKind = AccountKind::api;
    parameters.planName = u"Team"_qs;
    parameters.identityDetail = u"proj_1"_qs;
    parameters.modelScope = u"Sonnet"_qs;
    parameters.agentScope = u"key:abc"_qs;
    parameters.agentRosterText = u"Atlas, Nova"_qs;
    parameters.agentCount = 3;
    parameters.renewalDate = kNow + 86400.0;
    parameters.connectionMode = ConnectionMode::browser;
    parameters.sampleDataEnabled = false;
    const auto account = ProviderAccount::create(parameters);
    ProviderConnectionMetadata metadata;
    metadata.displayName = u"Org"_qs;
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    AgentBudget budget;
    budget.name = u"Atlas"_qs;
    budget.unit = UsageUnit::tokens;
    budget.shortLimit = 60;
    ASSERT_TRUE(account->setAgentBudgets({ budget }));
    // A stored secret is never loaded into the form; secretInput stays empty below.
    m_secrets->save(u"sk-stored"_qs, account->secretReference());

    const EditorForm form = EditorFormLoader::load(account.get(), *m_settings, kNow);
    EXPECT_EQ(form.provider, AIProvider::anthropic);
    EXPECT_EQ(form.label, u"  "_qs);
    EXPECT_EQ(form.accountKind, AccountKind::api);
    EXPECT_EQ(form.planName, u"Team"_qs);
    EXPECT_EQ(form.detectedMetadata, metadata);
    EXPECT_EQ(form.identityDetail, u"proj_1"_qs);
    EXPECT_EQ(form.modelScope, u"Sonnet"_qs);
    EXPECT_EQ(form.agentScope, u"key:abc"_qs);
    EXPECT_EQ(form.agentRosterText, u"Atlas, Nova"_qs);
    // The budgets come back as text in AgentBudgetLines form, with the lone limit 60 in the
    // short-limit field.
    EXPECT_EQ(form.agentBudgetText, u"Atlas|tokens||60.0||"_qs);
    EXPECT_EQ(form.agentCount, u"3"_qs);
    EXPECT_EQ(form.renewalDate, kNow + 86400.0);
    EXPECT_TRUE(form.hasRenewalDate);
    EXPECT_EQ(form.connectionMode, ConnectionMode::browser);
    EXPECT_FALSE(form.sampleDataEnabled);
    EXPECT_EQ(form.secretInput, QString());
}

TEST_F(EditorFormLoaderTest, UnreadableOrMissingValuesCountAsAbsent)
{
    ProviderAccount::Parameters parameters;
    parameters.label = u"Work"_qs;
    parameters.agentCount = 0;
    // Broken JSON for metadata, budgets and snapshot must each load as if absent, not fail the
    // load.
    parameters.detectedMetadataData = QByteArray("{broken");
    parameters.agentBudgetsData = QByteArray("[1,2");
    parameters.snapshotData = QByteArray("not json");
    parameters.accountKind = AccountKind::api;
    const auto account = ProviderAccount::create(parameters);
    account->setAgentCount(std::nullopt);
    account->setIdentityDetail(std::nullopt);
    // An unknown raw provider and connection mode fall back to openAI and mock.
    account->setProviderRaw(u"nobody"_qs);
    account->setConnectionModeRaw(u"psychic"_qs);

    const EditorForm form = EditorFormLoader::load(account.get(), *m_settings, kNow);
    EXPECT_EQ(form.detectedMetadata, std::nullopt);
    EXPECT_EQ(form.agentBudgetText, QString());
    // A missing agent count shows as "0", and a missing identity detail as empty text.
    EXPECT_EQ(form.agentCount, u"0"_qs);
    EXPECT_EQ(form.identityDetail, QString());
    EXPECT_EQ(form.provider, AIProvider::openAI);
    EXPECT_EQ(form.connectionMode, ConnectionMode::mock);
    // With no readable snapshot, an api account starts from requests.
    EXPECT_EQ(form.manualUnit, UsageUnit::requests);
    EXPECT_EQ(form.renewalDate, EditorFormLoader::renewalDefault(kNow));
    EXPECT_FALSE(form.hasRenewalDate);
}

// Each text field holds the exact string expected in the form, and an empty string means the field
// stays blank. A missing reset means the HasReset flag is false and the reset shows now.
struct SeedCase {
    const char *name;
    AccountKind kind;
    std::vector<UsageWindow> windows;
    UsageUnit unit;
    const char16_t *shortLimit;
    const char16_t *shortUsed;
    std::optional<Instant> shortReset;
    const char16_t *weeklyLimit;
    const char16_t *weeklyUsed;
    std::optional<Instant> weeklyReset;
};

class EditorFormSeeds : public AppFixture, public ::testing::WithParamInterface<SeedCase> { };

TEST_P(EditorFormSeeds, FillTheManualFields)
{
    const SeedCase &c = GetParam();
    const auto account = accountWith(c.kind, c.windows);
    const EditorForm form = EditorFormLoader::load(account.get(), *m_settings, kNow);
    EXPECT_EQ(form.manualUnit, c.unit);
    EXPECT_EQ(form.manualShortLimit, QString::fromUtf16(c.shortLimit));
    EXPECT_EQ(form.manualShortUsed, QString::fromUtf16(c.shortUsed));
    EXPECT_EQ(form.manualShortHasReset, c.shortReset.has_value());
    // With no reset, the picker still shows now rather than an empty value.
    EXPECT_EQ(form.manualShortReset, c.shortReset.value_or(kNow));
    EXPECT_EQ(form.manualWeeklyLimit, QString::fromUtf16(c.weeklyLimit));
    EXPECT_EQ(form.manualWeeklyUsed, QString::fromUtf16(c.weeklyUsed));
    EXPECT_EQ(form.manualWeeklyHasReset, c.weeklyReset.has_value());
    EXPECT_EQ(form.manualWeeklyReset, c.weeklyReset.value_or(kNow));
}

// One hour after the fixture's now, so a seeded reset can be told apart from the now fallback.
constexpr Instant kReset = AppFixture::kNow + 3600.0;

// Without a snapshot, a consumer account starts in messages and an api account in requests. A
// short-term window beats an earlier billing window, and 1e16 is written out in full. A used
// amount without a limit leaves the limit blank. A lone billing window still fills the short
// fields. A lone weekly window fills both the short and weekly fields.
INSTANTIATE_TEST_SUITE_P(Snapshots, EditorFormSeeds,
    ::testing::Values(SeedCase { "no snapshot, consumer", AccountKind::consumer, {}, UsageUnit::messages, u"", u"",
                          std::nullopt, u"", u"", std::nullopt },
        SeedCase { "no snapshot, api", AccountKind::api, {}, UsageUnit::requests, u"", u"", std::nullopt, u"", u"",
            std::nullopt },
        SeedCase { "short and weekly", AccountKind::consumer,
            { window(u"b"_qs, UsageUnit::credits, UsageHorizon::billing, 1, 2, std::nullopt),
                window(u"s"_qs, UsageUnit::tokens, UsageHorizon::shortTerm, 42.5, 60, kReset),
                window(u"w"_qs, UsageUnit::tokens, UsageHorizon::weekly, 100, 1e16, std::nullopt) },
            UsageUnit::tokens, u"60.0", u"42.5", kReset, u"10000000000000000.0", u"100.0", std::nullopt },
        SeedCase { "used without limit", AccountKind::consumer,
            { window(u"s"_qs, UsageUnit::messages, UsageHorizon::shortTerm, 7, std::nullopt, std::nullopt) },
            UsageUnit::messages, u"", u"7.0", std::nullopt, u"", u"", std::nullopt },
        SeedCase { "first window of any horizon", AccountKind::consumer,
            { window(u"b"_qs, UsageUnit::credits, UsageHorizon::billing, 3, 10, std::nullopt) }, UsageUnit::credits,
            u"10.0", u"3.0", std::nullopt, u"", u"", std::nullopt },
        SeedCase { "only weekly", AccountKind::api,
            { window(u"w"_qs, UsageUnit::items, UsageHorizon::weekly, 1, 5, kReset) }, UsageUnit::items, u"5.0", u"1.0",
            kReset, u"5.0", u"1.0", kReset }),
    [](const auto &info) { return std::to_string(info.index); });

} // namespace
} // namespace tallyvane::test
