/*
 * Tests the providers that answer without a network: the mock, the manual provider and the one
 * that refuses, along with ProviderFactory, which picks a provider from an account's connection
 * mode, provider and stored key. makeAccount builds accounts, and fixedContext pins the clock at
 * kNow so captured times compare exactly. The factory tests install a counting secret backend in
 * KeychainStore during SetUp and restore the previous backend in TearDown, so each case can check
 * how many keychain reads its choice made.
 */
#include "domain/MockDataFactory.h"
#include "platform/InMemorySecretBackend.h"
#include "platform/KeychainStore.h"
#include "platform/SecretBackend.h"
#include "providers/ManualUsageProvider.h"
#include "providers/MockUsageProvider.h"
#include "providers/OpenAIUsageProvider.h"
#include "providers/ProviderFactory.h"
#include "providers/UnsupportedUsageProvider.h"
#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"
#include "support/FixedClock.h"
#include "support/TaskOutcome.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tallyvane::test {
namespace {

// The instant every FixedClock here reports; expected snapshots are built with the same value so
// they compare exactly.
constexpr Instant kNow = 736257600.5;

// The id and label are fixed; only provider and connection mode vary between tests.
std::shared_ptr<ProviderAccount> makeAccount(AIProvider provider, ConnectionMode mode)
{
    ProviderAccount::Parameters parameters;
    parameters.id = QUuid(QStringLiteral("{000c1234-5678-4abc-8def-0123456789ab}"));
    parameters.provider = provider;
    parameters.label = QStringLiteral("Sample");
    parameters.connectionMode = mode;
    return ProviderAccount::create(parameters);
}

// Only the clock is replaced, so every other field keeps the defaults that DefaultsReachTheRealAPI
// checks.
ProviderContext fixedContext()
{
    ProviderContext context;
    context.clock = std::make_shared<FixedClock>(kNow);
    return context;
}

// The template keyword is needed because errorAs is a member template of a dependent type. The
// whole error is compared, kind and sentence together.
template <typename T> void expectUnsupported(const TaskOutcome<T> &outcome, QStringView sentence)
{
    const auto *error = outcome.template errorAs<UsageProviderError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(*error, UsageProviderError::unsupported(sentence.toString()));
}

// A default context points at the public OpenAI API with a 12-second timeout and no network
// manager of its own, but it always carries a clock.
TEST(ProviderContextTest, DefaultsReachTheRealAPI)
{
    const ProviderContext context;
    EXPECT_EQ(context.openAIBaseUrl, QUrl(QStringLiteral("https://api.openai.com")));
    EXPECT_EQ(context.requestTimeout, std::chrono::milliseconds(12000));
    EXPECT_EQ(context.network, nullptr);
    ASSERT_TRUE(context.clock);
}

TEST(MockUsageProviderTest, CapabilitiesDependOnTheServedProvider)
{
    // The fields run in the order shown in FailedCostCheckOnlyClearsTheCostFlag. The consumer set
    // therefore lacks cost, remainingRequests and remainingTokens, and keeps historicalUsage, both
    // windows and resetTimestamps.
    const ProviderCapabilities all { true, true, true, true, true, true, true };
    const ProviderCapabilities consumer { true, false, true, true, false, false, true };
    // Runs once for every AIProvider value, each time with a fresh mock.
    for (const AIProvider provider : allCases<AIProvider>()) {
        MockUsageProvider mock(provider);
        // The flags follow the provider the mock serves, not the account's.
        const auto connection
            = TaskOutcome<ProviderConnection>::of(mock.connect(makeAccount(AIProvider::openAI, ConnectionMode::mock)));
        // Asserted so that the dereferences below are only reached with a value.
        ASSERT_TRUE(connection.value);
        EXPECT_EQ(connection.value->capabilities, provider == AIProvider::openAI ? all : consumer);
        EXPECT_EQ(connection.value->metadata, std::nullopt);
        EXPECT_EQ(mock.provider(), provider);
    }
}

// The mock's answer is exactly MockDataFactory's sample for this account id, captured at the fixed
// clock's time.
TEST(MockUsageProviderTest, AnswersTheAccountsSampleNow)
{
    const auto account = makeAccount(AIProvider::anthropic, ConnectionMode::mock);
    MockUsageProvider mock(AIProvider::anthropic, fixedContext());

    const auto outcome = TaskOutcome<UsageSnapshot>::of(mock.fetchUsage(account, {}));

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, MockDataFactory::snapshot(account->id(), AIProvider::anthropic, kNow));
}

TEST(MockUsageProviderTest, AnswersNoSoonerThanItsPause)
{
    // Only a lower bound, which a slow machine cannot break; a coarse timer broke it now and then by firing early.
    for (int run = 0; run < 20; ++run) {
        MockUsageProvider mock(AIProvider::openAI);
        QElapsedTimer elapsed;
        elapsed.start();

        const auto outcome = TaskOutcome<UsageSnapshot>::of(
            mock.fetchUsage(makeAccount(AIProvider::openAI, ConnectionMode::mock), {}));

        ASSERT_TRUE(outcome.value);
        // The elapsed count is wrapped in a nanoseconds duration so that chrono can compare it
        // with kDelay whatever kDelay's unit is.
        EXPECT_GE(std::chrono::nanoseconds(elapsed.nsecsElapsed()), MockUsageProvider::kDelay) << run;
    }
}

// The snapshot stored a day earlier comes back unchanged except for its source, which becomes
// manual, and its capture time, which becomes now.
TEST(ManualUsageProviderTest, RepublishesTheStoredSnapshotAsManual)
{
    const auto account = makeAccount(AIProvider::xAI, ConnectionMode::manual);
    const UsageSnapshot sample = MockDataFactory::snapshot(account->id(), AIProvider::xAI, kNow - 86400.0);
    // setSnapshot reports whether it took the sample, and the test needs it stored before
    // fetching.
    ASSERT_TRUE(account->setSnapshot(sample));
    ManualUsageProvider manual(AIProvider::xAI, fixedContext());

    const auto outcome = TaskOutcome<UsageSnapshot>::of(manual.fetchUsage(account, {}));

    ASSERT_TRUE(outcome.value);
    UsageSnapshot expected = sample;
    expected.source = UsageSource::manual;
    expected.capturedAt = kNow;
    EXPECT_EQ(*outcome.value, expected);
}

TEST(ManualUsageProviderTest, WithoutSnapshotAsksForManualFigures)
{
    const auto account = makeAccount(AIProvider::gemini, ConnectionMode::manual);
    // No context is given, so the default clock is used; the refusal below does not depend on
    // time.
    ManualUsageProvider manual(AIProvider::gemini);

    expectUnsupported(
        TaskOutcome<UsageSnapshot>::of(manual.fetchUsage(account, {})), ManualUsageProvider::kNoSnapshotSentence);
    // Validation does not need a snapshot.
    const auto connection = TaskOutcome<ProviderConnection>::of(manual.connect(account));
    ASSERT_TRUE(connection.value);
    // Manual accounts report only the two windows and reset timestamps; there is no history, cost
    // or remaining counts.
    EXPECT_EQ(connection.value->capabilities, (ProviderCapabilities { false, false, true, true, false, false, true }));
}

// The account says openAI but the refusing provider serves xAI. provider() reports xAI, and
// validate, fetchUsage and connect all fail with the same sentence.
TEST(UnsupportedUsageProviderTest, EveryOperationRefuses)
{
    const auto account = makeAccount(AIProvider::openAI, ConnectionMode::browser);
    UnsupportedUsageProvider unsupported(AIProvider::xAI);

    EXPECT_EQ(unsupported.provider(), AIProvider::xAI);
    expectUnsupported(
        TaskOutcome<ProviderCapabilities>::of(unsupported.validate(account)), UnsupportedUsageProvider::kSentence);
    expectUnsupported(
        TaskOutcome<UsageSnapshot>::of(unsupported.fetchUsage(account, {})), UnsupportedUsageProvider::kSentence);
    expectUnsupported(
        TaskOutcome<ProviderConnection>::of(unsupported.connect(account)), UnsupportedUsageProvider::kSentence);
}

// Counts reads so a test can tell the keychain was left alone.
class CountingSecretBackend final : public SecretBackend {
public:
    // Stores by account name; a second save for the same name replaces the first.
    void save(const QString &secret, const QString &account) override { m_items.insert(account, secret); }
    // Counts every call, including misses, so a test can tell whether the factory touched the
    // keychain at all.
    std::optional<QString> read(const QString &account) override
    {
        ++reads;
        const auto found = m_items.constFind(account);
        return found == m_items.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    void remove(const QString &account) override { m_items.remove(account); }

    // Public so each test case can reset it and read it.
    int reads = 0;

private:
    QHash<QString, QString> m_items;
};

class ProviderFactoryTest : public ::testing::Test {
protected:
    // installBackend hands back the backend it replaces, which TearDown puts back so later tests
    // see the keychain as it was.
    void SetUp() override { m_previous = KeychainStore::installBackend(backend); }
    void TearDown() override { KeychainStore::installBackend(m_previous); }

    // A fresh backend for each test, since gtest builds a new fixture per test.
    std::shared_ptr<CountingSecretBackend> backend = std::make_shared<CountingSecretBackend>();

private:
    std::shared_ptr<SecretBackend> m_previous;
};

enum class Kind { mock, manual, openAI, unsupported };

// Anything that is none of the three named types, the refusing provider included, counts as
// unsupported.
Kind kindOf(const UsageProvider &provider)
{
    if (dynamic_cast<const MockUsageProvider *>(&provider))
        return Kind::mock;
    if (dynamic_cast<const ManualUsageProvider *>(&provider))
        return Kind::manual;
    if (dynamic_cast<const OpenAIUsageProvider *>(&provider))
        return Kind::openAI;
    return Kind::unsupported;
}

// Only an OpenAI account in API-key mode reads the keychain, once. Any stored text, even blanks,
// gives the OpenAI connector, while an empty or missing key falls back to the refusing provider.
// Mock and manual modes, browser mode and other providers with a key never read it.
TEST_F(ProviderFactoryTest, ChoosesByModeProviderAndStoredKey)
{
    struct Case {
        const char *name;
        AIProvider provider;
        ConnectionMode mode;
        std::optional<QString> secret;
        Kind kind;
        int reads;
    };
    const Case cases[] = {
        { "mock", AIProvider::openAI, ConnectionMode::mock, QStringLiteral("sk"), Kind::mock, 0 },
        { "manual", AIProvider::anthropic, ConnectionMode::manual, std::nullopt, Kind::manual, 0 },
        { "openai key", AIProvider::openAI, ConnectionMode::apiKey, QStringLiteral("sk-admin"), Kind::openAI, 1 },
        { "openai blank key", AIProvider::openAI, ConnectionMode::apiKey, QStringLiteral("   "), Kind::openAI, 1 },
        { "openai empty key", AIProvider::openAI, ConnectionMode::apiKey, QString(), Kind::unsupported, 1 },
        { "openai no key", AIProvider::openAI, ConnectionMode::apiKey, std::nullopt, Kind::unsupported, 1 },
        { "anthropic key", AIProvider::anthropic, ConnectionMode::apiKey, QStringLiteral("sk"), Kind::unsupported, 0 },
        { "xai key", AIProvider::xAI, ConnectionMode::apiKey, QStringLiteral("sk"), Kind::unsupported, 0 },
        { "gemini key", AIProvider::gemini, ConnectionMode::apiKey, QStringLiteral("sk"), Kind::unsupported, 0 },
        { "browser", AIProvider::openAI, ConnectionMode::browser, QStringLiteral("sk"), Kind::unsupported, 0 },
        { "browser anthropic", AIProvider::anthropic, ConnectionMode::browser, QStringLiteral("sk"), Kind::unsupported,
            0 },
    };
    for (const Case &c : cases) {
        // The backend lives across cases, so the count is reset before each one.
        backend->reads = 0;
        const auto account = makeAccount(c.provider, c.mode);
        if (c.secret)
            backend->save(*c.secret, account->secretReference());

        const std::unique_ptr<UsageProvider> provider = ProviderFactory::make(*account);

        ASSERT_TRUE(provider) << c.name;
        EXPECT_EQ(kindOf(*provider), c.kind) << c.name;
        EXPECT_EQ(provider->provider(), c.provider) << c.name;
        EXPECT_EQ(backend->reads, c.reads) << c.name;
        // The connector holds the stored text exactly as saved; a blank key stays blank.
        if (c.kind == Kind::openAI) {
            EXPECT_EQ(static_cast<const OpenAIUsageProvider &>(*provider).apiKey(), *c.secret) << c.name;
        }
    }
}

// A keychain that cannot give the key back is never taken for one that holds none.
TEST_F(ProviderFactoryTest, AKeyThatCannotBeReadFailsWithItsOwnError)
{
    // Replaces the counting backend for this test only; TearDown still restores the one saved
    // before SetUp.
    const std::shared_ptr<InMemorySecretBackend> secrets = std::make_shared<InMemorySecretBackend>();
    KeychainStore::installBackend(secrets);
    const auto account = makeAccount(AIProvider::openAI, ConnectionMode::apiKey);
    secrets->save(QStringLiteral("sk-admin"), account->secretReference());
    const struct {
        const char *name;
        KeychainError::Cause cause;
        QString sentence;
    } cases[] = {
        { "no Secret Service", KeychainError::Cause::noSecretService,
            QStringLiteral("The API key could not be read: no Secret Service (for example GNOME Keyring) is running on "
                           "this desktop. Start one, then refresh again.") },
        { "a locked or silent one", KeychainError::Cause::failed,
            QStringLiteral("The API key could not be read from the desktop's Secret Service (for example GNOME "
                           "Keyring); it may be locked or not answering. Unlock it, then refresh again.") },
    };
    for (const auto &c : cases) {
        // Makes reads fail with this case's cause, while the item stays saved underneath.
        secrets->failReads(-1, c.cause);
        try {
            // The result is discarded; only whether make throws matters here.
            static_cast<void>(ProviderFactory::make(*account));
            // Reached only when make returns instead of throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const UsageProviderError &error) {
            EXPECT_EQ(error.kind(), UsageProviderError::Kind::unreadableCredential) << c.name;
            EXPECT_EQ(error.errorDescription(), c.sentence) << c.name;
        }
    }
    // A keychain that answers again gives the connector its key.
    secrets->failReads(std::nullopt);
    EXPECT_EQ(kindOf(*ProviderFactory::make(*account)), Kind::openAI);
    // An item that is not text is unreadable too, not absent.
    secrets->setRawItem(account->secretReference(), QByteArray("\xff\xfe", 2));
    EXPECT_THROW(static_cast<void>(ProviderFactory::make(*account)), UsageProviderError);
}

TEST_F(ProviderFactoryTest, UnknownStoredModeReadsAsMock)
{
    const auto account = makeAccount(AIProvider::gemini, ConnectionMode::apiKey);
    // Overwrites the mode with raw text that names no known mode.
    account->setConnectionModeRaw(QStringLiteral("Manual tracking"));

    // An unrecognised mode is read as mock, which overrides the apiKey mode the account was
    // created with.
    EXPECT_EQ(kindOf(*ProviderFactory::make(*account)), Kind::mock);
}

} // namespace
} // namespace tallyvane::test
