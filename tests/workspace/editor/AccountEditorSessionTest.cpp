/*
 * Drives AccountEditorSession end to end against the app fixture's store and secrets, a local HTTP
 * server standing in for the OpenAI usage endpoint, and a recording URL opener. Sessions are
 * opened for a new or existing account, and the form is changed through edit and the choose
 * methods. Then save, testConnection or logoutConnection runs, and the tests check the form's
 * messages, the store file, and the keys under each account's secret reference. Many tests make
 * store or keychain writes fail to show that a failed save rolls back both the account and its
 * key. A later store save then writes nothing of the attempt.
 */
#include "workspace/editor/AccountEditorSession.h"

#include "platform/KeychainError.h"

#include "domain/JsonCodec.h"
#include "domain/MockDataFactory.h"
#include "domain/ProviderAuthentication.h"

#include "workspace/UrlOpener.h"
#include "workspace/editor/AccountEditPlan.h"
#include "workspace/editor/EditorReactions.h"
#include "workspace/editor/ManualAllowanceRule.h"

#include "support/AppFixture.h"
#include "support/HttpTestServer.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

constexpr const char *kUsagePath = "/v1/organization/usage/completions";
// An empty usage page, which is enough for a connection test to succeed.
const QByteArray kEmptyPage = R"({"object":"page","data":[],"has_more":false,"next_page":null})";

// Records every URL in order instead of opening it, so a test can check what the session asked to
// open.
class RecordingUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

class AccountEditorSessionTest : public AppFixture {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isListening()); }

    // The session's connection test talks to the local server with the given request timeout. A
    // missing id opens a new account.
    std::unique_ptr<AccountEditorSession> open(std::optional<QUuid> id = std::nullopt,
        std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(10000))
    {
        ProviderContext context;
        context.clock = m_clock;
        context.openAIBaseUrl = m_server.baseUrl();
        context.requestTimeout = requestTimeout;
        return std::make_unique<AccountEditorSession>(
            *m_store, *m_settings, m_clock, id, m_opener, ConnectionTest::openAIConnector(context));
    }

    // Every stored account's values, as the file holds them.
    std::vector<ProviderAccountValues> fileValues()
    {
        std::vector<ProviderAccountValues> values;
        for (const auto &account : reopenedAccounts())
            values.push_back(account->storedValues());
        return values;
    }

    // Polls until the form's connection test has ended; false after 10 seconds.
    static bool waitUntilIdle(const AccountEditorSession &session)
    {
        return QTest::qWaitFor([&] { return !session.form().isTestingConnection; }, 10000);
    }

    // A key-mode OpenAI account without sample data whose stored key is sk-previous. Later tests
    // expect that key to survive a failure or be replaced.
    std::shared_ptr<ProviderAccount> keyAccount()
    {
        const auto account = addAccount(this->account(AIProvider::openAI).mode(ConnectionMode::apiKey).sample(false));
        m_secrets->save(u"sk-previous"_qs, account->secretReference());
        return account;
    }

    HttpTestServer m_server;
    std::shared_ptr<RecordingUrlOpener> m_opener = std::make_shared<RecordingUrlOpener>();
};

// A manual Anthropic form with valid short-window numbers, which passes every check of the plan.
void fillManual(EditorForm &form)
{
    form.provider = AIProvider::anthropic;
    form.connectionMode = ConnectionMode::manual;
    form.sampleDataEnabled = false;
    form.manualShortLimit = u"60"_qs;
    form.manualShortUsed = u"10"_qs;
}

TEST_F(AccountEditorSessionTest, SavesANewAccountAndSaysSo)
{
    const auto session = open();
    session->edit(fillManual);
    QSignalSpy saved(session.get(), &AccountEditorSession::saved);
    ASSERT_TRUE(session->save());
    ASSERT_EQ(saved.size(), 1);
    // The second argument of saved is false for this new account.
    EXPECT_FALSE(saved.at(0).at(1).toBool());
    const auto values = fileValues();
    ASSERT_EQ(values.size(), 1u);
    // The first argument of saved is the id of the stored account.
    EXPECT_EQ(values[0].id, saved.at(0).at(0).toUuid());
    const ProviderAccount stored(values[0]);
    // No label was typed, so the provider's default label is stored.
    EXPECT_EQ(stored.label(), u"Claude \u00B7 Personal"_qs);
    EXPECT_EQ(stored.syncStatus(), SyncStatus::partial);
    EXPECT_EQ(stored.createdAt(), kNow);
}

TEST_F(AccountEditorSessionTest, ALimitTypedInTheUsersLocaleIsReadAsMeantOrRefused)
{
    const ScopedEnvironment german("Europe/Berlin", "de_DE");
    struct Case {
        const char16_t *limit;
        std::optional<double> saved;
    };
    // Under the German locale "1.000" is read with the period as the group separator, "2,5" with
    // the comma as the decimal mark, and "1.5" fits neither and is refused.
    for (const Case &c : { Case { u"1.000", 1000.0 }, Case { u"2,5", 2.5 }, Case { u"1.5", std::nullopt } }) {
        const QString typed = QString::fromUtf16(c.limit);
        const auto session = open();
        session->edit(fillManual);
        session->edit([&typed](EditorForm &form) {
            form.manualShortLimit = typed;
            form.manualShortUsed = u"1"_qs;
        });
        QSignalSpy saved(session.get(), &AccountEditorSession::saved);
        EXPECT_EQ(session->save(), c.saved.has_value()) << typed.toStdString();
        if (!c.saved) {
            // Not a German number: the editor says so and nothing is stored as another value.
            EXPECT_EQ(session->form().errorMessage,
                ManualAllowanceRule::kShortNumbers
                    + u" Write numbers with a comma as the decimal mark, as in \"2,5\"."_qs);
            // A refused save emits no saved signal.
            EXPECT_TRUE(saved.isEmpty());
            continue;
        }
        ASSERT_EQ(saved.size(), 1) << typed.toStdString();
        const auto account = m_store->account(saved.at(0).at(0).toUuid());
        ASSERT_NE(account, nullptr);
        const std::optional<UsageSnapshot> snapshot = account->snapshot();
        ASSERT_TRUE(snapshot && !snapshot->windows.empty());
        EXPECT_EQ(snapshot->windows.front().limit, c.saved) << typed.toStdString();
    }
}

TEST_F(AccountEditorSessionTest, AKeyWithNoSecretServiceToHoldItIsToldSoAndNothingIsSaved)
{
    const auto session = open();
    session->edit([](EditorForm &form) {
        form.connectionMode = ConnectionMode::apiKey;
        form.secretInput = u"sk-new"_qs;
    });
    // Every key save now fails with the given cause.
    m_secrets->failSaves(-1, KeychainError::Cause::noSecretService);
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, KeychainError::kNoSecretServiceMessage);
    // The key failure stops the save before any account reaches the store.
    EXPECT_TRUE(m_store->accounts().empty());
    EXPECT_TRUE(fileValues().empty());
}

TEST_F(AccountEditorSessionTest, AStoreThatCannotBeWrittenIsToldWithItsReason)
{
    const auto session = open();
    session->edit([](EditorForm &form) { form.label = u"Work"_qs; });
    // SQLite's own reason ends up in parentheses in the message.
    makeStoreReadOnly(true);
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage,
        u"The account could not be saved locally (attempt to write a readonly database)."_qs);
    EXPECT_TRUE(m_store->accounts().empty());
    // Once the file is writable again the same session saves, so the failure left no stale state
    // behind.
    makeStoreReadOnly(false);
    EXPECT_TRUE(session->save());
}

TEST_F(AccountEditorSessionTest, FailedKeychainWriteLeavesNothingAndARetryAddsOneAccount)
{
    const auto session = open();
    session->edit([](EditorForm &form) {
        form.connectionMode = ConnectionMode::apiKey;
        form.secretInput = u"  sk-new \n"_qs;
    });
    // Key saves fail until cleared below.
    m_secrets->failSaves(-25299);
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, u"The credential could not be saved in the system keychain."_qs);
    // The failed save does not switch the form to sample data.
    EXPECT_FALSE(session->form().sampleDataEnabled);
    EXPECT_TRUE(fileValues().empty());
    EXPECT_TRUE(m_store->accounts().empty());
    // No partial key is left in the keychain.
    EXPECT_EQ(m_secrets->itemCount(), 0);

    m_secrets->failSaves(std::nullopt);
    ASSERT_TRUE(session->save());
    const auto values = fileValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(m_secrets->itemCount(), 1);
    // The key is stored trimmed, under the saved account's own reference.
    EXPECT_EQ(m_secrets->read(ProviderAccount(values[0]).secretReference()), u"sk-new"_qs);
}

TEST_F(AccountEditorSessionTest, FailedStoreSaveOfANewAccountTakesItsKeyBack)
{
    const auto session = open();
    session->edit([](EditorForm &form) {
        form.connectionMode = ConnectionMode::apiKey;
        form.secretInput = u"sk-new"_qs;
    });
    // Store saves fail while this is on. Here the key is already written when the store fails.
    failSaves(true);
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, AccountEditPlan::kNotSavedLocallyMessage);
    EXPECT_TRUE(m_store->accounts().empty());
    // The key written for the new account is removed again.
    EXPECT_EQ(m_secrets->itemCount(), 0);
    failSaves(false);
    // A later save of the store for any other reason writes nothing of the attempt.
    ASSERT_TRUE(m_store->save());
    EXPECT_TRUE(fileValues().empty());

    ASSERT_TRUE(session->save());
    EXPECT_EQ(fileValues().size(), 1u);
    EXPECT_EQ(m_secrets->itemCount(), 1);
}

TEST_F(AccountEditorSessionTest, FailedStoreSaveOfAnEditRestoresTheAccountAndItsKey)
{
    const auto account = keyAccount();
    const std::vector<ProviderAccountValues> before = fileValues();
    // The in-memory values before the edit, which a failed save must bring back.
    const ProviderAccountValues live = account->storedValues();
    const auto session = open(account->id());
    session->edit([](EditorForm &form) {
        form.label = u"Renamed"_qs;
        form.secretInput = u"sk-replacement"_qs;
    });
    failSaves(true);
    EXPECT_FALSE(session->save());
    // The account in memory is put back as well as the file.
    EXPECT_EQ(account->storedValues(), live);
    // The replaced key is written back under the same reference.
    EXPECT_EQ(m_secrets->read(account->secretReference()), u"sk-previous"_qs);

    // A refresh or a sign-out saves the store later: the failed edit must not ride along.
    failSaves(false);
    ASSERT_TRUE(m_store->save());
    EXPECT_EQ(fileValues(), before);

    ASSERT_TRUE(session->save());
    // The retry applies both the rename and the new key.
    EXPECT_EQ(ProviderAccount(fileValues().at(0)).label(), u"Renamed"_qs);
    EXPECT_EQ(m_secrets->read(account->secretReference()), u"sk-replacement"_qs);
}

// A key that could not be read is never taken for none: when the store save fails after the new key was stored, the
// account keeps the new key rather than none, and the form says so.
TEST_F(AccountEditorSessionTest, AnOldKeyThatCannotBeReadIsNeverTakenForNoneWhenTheSaveFails)
{
    struct Case {
        const char *name;
        std::function<void(const QString &reference)> spoil;
    };
    const std::vector<Case> cases = {
        { "a service that cannot be read", [this](const QString &) { m_secrets->failReads(-25300); } },
        { "an item that is not text",
            [this](const QString &reference) { m_secrets->setRawItem(reference, QByteArray("\xC3\x28\xFF", 3)); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = keyAccount();
        const QString reference = account->secretReference();
        const auto session = open(account->id());
        session->edit([](EditorForm &form) { form.secretInput = u"sk-replacement"_qs; });
        // The old key becomes unreadable only after the session is open and the new key is typed.
        c.spoil(reference);
        failSaves(true);
        EXPECT_FALSE(session->save());
        // Reads work again, so the checks below can see which key stayed.
        m_secrets->failReads(std::nullopt);
        const QString error = session->form().errorMessage.value_or(QString());
        EXPECT_TRUE(error.startsWith(u"The account could not be saved locally"_qs)) << error.toStdString();
        // The form adds the sentence saying the new key was kept to the store's failure message.
        EXPECT_TRUE(error.endsWith(u" "_qs + AccountEditorSession::kNewKeyKeptMessage)) << error.toStdString();
        EXPECT_EQ(m_secrets->read(reference), u"sk-replacement"_qs);

        failSaves(false);
        ASSERT_TRUE(session->save());
        EXPECT_EQ(m_secrets->read(reference), u"sk-replacement"_qs);
    }
}

TEST_F(AccountEditorSessionTest, RenameKeepsEveryHistoryEntryByteForByteReadableOrNot)
{
    const auto account = keyAccount();
    // The history rows as SQLite holds them, in order.
    const auto historyOnDisk = [this] {
        const QString name = QUuid::createUuid().toString();
        QString rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_store->path());
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QStringLiteral("SELECT group_concat(position || ':' || typeof(data) || ':' || "
                                                  "hex(data), ' ') FROM (SELECT * FROM SnapshotHistory ORDER BY "
                                                  "position)")));
            rows = query.next() ? query.value(0).toString() : QString();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    };
    {
        // A readable entry, one cut short (as an older layout's migration kept it), a zero-length one, and another
        // readable one.
        const QByteArray whole
            = *JsonCodec::encode(MockDataFactory::snapshot(account->id(), account->provider(), kNow));
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_store->path());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            // INSERT ... SELECT adds one row per stored account; only the account above exists.
            ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO SnapshotHistory (account, position, data) SELECT pk, "
                                                     "?, ? FROM ProviderAccount")));
            // Four entries: whole, cut in half, empty, whole. This is why three separating spaces
            // are expected below.
            const std::vector<QByteArray> entries = { whole, whole.left(whole.size() / 2), QByteArray("", 0), whole };
            for (size_t position = 0; position < entries.size(); ++position) {
                query.addBindValue(qint64(position));
                query.addBindValue(entries[position]);
                ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString before = historyOnDisk();
    ASSERT_EQ(before.count(QLatin1Char(' ')), 3);

    const auto session = open(account->id());
    // A failed save puts everything back, and a later save of the store writes nothing of it.
    session->edit([](EditorForm &form) { form.label = u"Renamed"_qs; });
    failSaves(true);
    EXPECT_FALSE(session->save());
    failSaves(false);
    ASSERT_TRUE(m_store->save());
    // Unreadable and empty rows survive the rollback byte for byte.
    EXPECT_EQ(historyOnDisk(), before);

    ASSERT_TRUE(session->save());
    EXPECT_EQ(reopened(account->id())->label(), u"Renamed"_qs);
    // A successful rename also leaves every history row as it was.
    EXPECT_EQ(historyOnDisk(), before);
}

TEST_F(AccountEditorSessionTest, FailedCheckWritesNothing)
{
    const auto account = keyAccount();
    const std::vector<ProviderAccountValues> before = fileValues();
    const auto session = open(account->id());
    session->edit([](EditorForm &form) {
        // The provider change would affect the key, but the bad budget refuses the plan first, so
        // nothing is touched.
        form.provider = AIProvider::gemini;
        form.agentBudgetText = u"not a budget"_qs;
    });
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, AccountEditPlan::kBudgetLinesMessage);
    // The store holds no pending changes that a later save could write.
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(fileValues(), before);
    EXPECT_EQ(m_secrets->read(account->secretReference()), u"sk-previous"_qs);
}

TEST_F(AccountEditorSessionTest, ConnectedAccountLoadedWithTheSampleToggleOnLosesItsSampleData)
{
    // Both connected modes drop sample data on save.
    for (const ConnectionMode mode : { ConnectionMode::apiKey, ConnectionMode::browser }) {
        const auto account = addAccount(this->account(AIProvider::openAI).mode(mode).sample(true));
        // Gives the account a sample snapshot, so there is usage to lose.
        ASSERT_TRUE(account->adoptSnapshot(
            MockDataFactory::snapshot(account->id(), account->provider(), m_clock->now()), m_clock->now()));
        ASSERT_TRUE(m_store->save());
        const auto session = open(account->id());
        // The session loads the stored toggle as it is.
        ASSERT_TRUE(session->form().sampleDataEnabled) << rawValue(mode).toStdString();
        ASSERT_TRUE(session->save());
        EXPECT_FALSE(session->form().sampleDataEnabled);
        for (const auto &stored : reopenedAccounts()) {
            // Accounts from the earlier loop pass are still stored, so only this one is checked.
            if (stored->id() != account->id())
                continue;
            EXPECT_FALSE(stored->snapshot().has_value()) << rawValue(mode).toStdString();
            EXPECT_FALSE(stored->snapshotHistoryData().has_value()) << rawValue(mode).toStdString();
            EXPECT_FALSE(stored->lastRefreshAt().has_value()) << rawValue(mode).toStdString();
            EXPECT_FALSE(stored->sampleDataEnabled());
        }
    }
}

// keyAfter is the key expected under the account's reference after the save; nullopt means no key
// is left there.
struct SwitchCase {
    const char *name;
    AIProvider fromProvider;
    ConnectionMode fromMode;
    AIProvider toProvider;
    ConnectionMode toMode;
    QString typedKey;
    std::optional<QString> keyAfter;
};

class CredentialSwitch : public AccountEditorSessionTest, public ::testing::WithParamInterface<SwitchCase> { };

TEST_P(CredentialSwitch, LeavesOnlyTheKeyTheSavedAccountUses)
{
    const SwitchCase &c = GetParam();
    const auto account = addAccount(this->account(c.fromProvider).mode(c.fromMode).sample(false));
    m_secrets->save(u"sk-previous"_qs, account->secretReference());
    const auto session = open(account->id());
    session->edit([&](EditorForm &form) {
        form.provider = c.toProvider;
        form.connectionMode = c.toMode;
        form.secretInput = c.typedKey;
    });
    // The failure message from the form is shown if the save is refused.
    ASSERT_TRUE(session->save()) << c.name << ": " << session->form().errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(m_secrets->read(account->secretReference()), c.keyAfter) << c.name;
    // At most one item, so no key is left behind under another reference.
    EXPECT_LE(m_secrets->itemCount(), 1);
}

// A typed key outside the key mode is never stored. A provider change into the key mode with no
// typed key removes the old key, although the mode stays the same.
INSTANTIATE_TEST_SUITE_P(Edits, CredentialSwitch,
    ::testing::Values(SwitchCase { "key to manual", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
                          ConnectionMode::manual, {}, std::nullopt },
        SwitchCase { "key to manual with text left in the field", AIProvider::openAI, ConnectionMode::apiKey,
            AIProvider::openAI, ConnectionMode::manual, u"sk-typed"_qs, std::nullopt },
        SwitchCase { "key to page", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
            ConnectionMode::browser, {}, std::nullopt },
        SwitchCase { "provider change", AIProvider::anthropic, ConnectionMode::manual, AIProvider::xAI,
            ConnectionMode::manual, {}, std::nullopt },
        SwitchCase { "key kept", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI, ConnectionMode::apiKey,
            {}, u"sk-previous"_qs },
        SwitchCase { "key replaced", AIProvider::openAI, ConnectionMode::apiKey, AIProvider::openAI,
            ConnectionMode::apiKey, u" sk-typed "_qs, u"sk-typed"_qs },
        SwitchCase { "provider change into the key mode", AIProvider::anthropic, ConnectionMode::apiKey,
            AIProvider::openAI, ConnectionMode::apiKey, u"sk-typed"_qs, u"sk-typed"_qs },
        SwitchCase { "provider change into the key mode without a key", AIProvider::anthropic, ConnectionMode::apiKey,
            AIProvider::openAI, ConnectionMode::apiKey, {}, std::nullopt }),
    [](const auto &info) { return std::to_string(info.index); });

TEST_F(AccountEditorSessionTest, RemovesAnUnneededKeyOnlyAfterTheStoreSaved)
{
    const auto account = keyAccount();
    const auto session = open(account->id());
    // Choosing Anthropic switches the form to manual, which makes the stored key unneeded.
    session->chooseProvider(AIProvider::anthropic);
    ASSERT_EQ(session->form().connectionMode, ConnectionMode::manual);
    failSaves(true);
    EXPECT_FALSE(session->save());
    // The failed save must not remove the key the stored account still uses.
    EXPECT_EQ(m_secrets->read(account->secretReference()), u"sk-previous"_qs);
    failSaves(false);
    ASSERT_TRUE(session->save());
    // The key is removed only once the store has saved.
    EXPECT_EQ(m_secrets->itemCount(), 0);
}

TEST_F(AccountEditorSessionTest, EditOfAnAccountDeletedMeanwhileDoesNotBringItBack)
{
    const auto account = addAccount(this->account(AIProvider::openAI).mode(ConnectionMode::manual).sample(false));
    const auto session = open(account->id());
    // The account is removed from the store while the session is still open on it.
    m_store->remove(account);
    ASSERT_TRUE(m_store->save());
    // Saving does not insert the account again; the session reports the local save failure
    // instead.
    EXPECT_FALSE(session->save());
    EXPECT_EQ(session->form().errorMessage, AccountEditPlan::kNotSavedLocallyMessage);
    EXPECT_TRUE(fileValues().empty());
}

TEST_F(AccountEditorSessionTest, UnknownIDOpensANewAccount)
{
    // An id with no stored account opens the session as for a new account.
    const auto session = open(QUuid::createUuid());
    EXPECT_FALSE(session->editsExisting());
    ASSERT_TRUE(session->save());
    EXPECT_EQ(fileValues().size(), 1u);
}

TEST_F(AccountEditorSessionTest, SignOutLeavesTheAccountWithoutKeyAndTheFormInManualMode)
{
    const auto account = keyAccount();
    const auto session = open(account->id());
    session->edit([](EditorForm &form) { form.secretInput = u"sk-typed"_qs; });
    // Sign-out writes at once, without save(), and removes the stored key.
    session->logoutConnection();
    EXPECT_EQ(m_secrets->itemCount(), 0);
    const ProviderAccount stored(fileValues().at(0));
    EXPECT_EQ(stored.syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(stored.syncMessage(), AccountEditorSession::kSignedOutStatusMessage);
    // The stored account keeps its key mode, while the form moves to manual and drops the typed
    // key.
    EXPECT_EQ(stored.connectionMode(), ConnectionMode::apiKey);
    EXPECT_EQ(session->form().connectionMode, ConnectionMode::manual);
    EXPECT_EQ(session->form().secretInput, QString());
    EXPECT_EQ(session->form().testMessage, EditorReactions::kSignedOutMessage);
}

TEST_F(AccountEditorSessionTest, SignOutOfANewAccountDoesNothing)
{
    const auto session = open();
    // With no stored account there is nothing to sign out of, and the form stays as it was.
    const EditorForm before = session->form();
    session->logoutConnection();
    EXPECT_EQ(session->form(), before);
    EXPECT_TRUE(fileValues().empty());
}

TEST_F(AccountEditorSessionTest, ProviderPageOpensThroughTheOpener)
{
    const auto session = open();
    session->chooseProvider(AIProvider::anthropic);
    // Opening the provider page also puts the form into browser mode.
    session->openProviderAuth();
    ASSERT_EQ(m_opener->opened.size(), 1u);
    EXPECT_EQ(m_opener->opened[0], ProviderAuthentication::browserURL(AIProvider::anthropic));
    EXPECT_EQ(session->form().connectionMode, ConnectionMode::browser);
    // Browser mode has no live connector to refresh.
    session->refreshConnection();
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kNoLiveConnectorMessage);
}

TEST_F(AccountEditorSessionTest, TestNeedsAKeyAndOpenAI)
{
    const auto session = open();
    // After chooseSecondTile a test asks for a key, so the key checks below apply.
    session->chooseSecondTile();
    session->testConnection();
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kEnterKeyMessage);
    session->edit([](EditorForm &form) { form.secretInput = u"   "_qs; });
    session->testConnection();
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kEnterKeyMessage);
    session->edit([](EditorForm &form) { form.secretInput = u"sk-one\nsk-two"_qs; });
    session->testConnection();
    // A key with a line break is refused before any request, and no test is left running.
    EXPECT_EQ(session->form().testMessage, AccountEditPlan::kKeyLineBreakMessage);
    EXPECT_FALSE(session->form().isTestingConnection);

    session->edit([](EditorForm &form) {
        form.provider = AIProvider::xAI;
        form.secretInput = u"sk-one"_qs;
    });
    session->testConnection();
    // xAI has no adapter, so the test ends at once, and not one of these cases reached the server.
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kNoAdapterMessage);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(AccountEditorSessionTest, TestSucceedsWithATrimmedKey)
{
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage));
    const auto session = open();
    session->chooseSecondTile();
    session->edit([](EditorForm &form) {
        form.secretInput = u"  sk-admin \n"_qs;
        form.identityDetail = u"proj_typed"_qs;
    });
    session->testConnection();
    // The checking state is set at once, before any answer arrives.
    EXPECT_TRUE(session->form().isTestingConnection);
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kCheckingMessage);
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_EQ(session->form().testMessage, AccountEditorSession::kConnectedMessage);
    EXPECT_FALSE(session->form().testFailed);
    EXPECT_TRUE(session->form().detectedMetadata.has_value());
    const auto probes = m_server.requestsTo(kUsagePath);
    ASSERT_FALSE(probes.empty());
    // The request carries the trimmed key.
    EXPECT_EQ(probes[0].header("Authorization"), QByteArray("Bearer sk-admin"));
    EXPECT_TRUE(fileValues().empty());
    // A connection test neither saves the account nor stores the key.
    EXPECT_EQ(m_secrets->itemCount(), 0);
}

TEST_F(AccountEditorSessionTest, TestUsesTheStoredKeyOfAnExistingAccount)
{
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage));
    const auto account = keyAccount();
    const auto session = open(account->id());
    // No key is typed, so the test falls back to the key stored for the account.
    session->testConnection();
    ASSERT_TRUE(waitUntilIdle(*session));
    const auto probes = m_server.requestsTo(kUsagePath);
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes[0].header("Authorization"), QByteArray("Bearer sk-previous"));
}

// A stored key the desktop's secret store cannot give back is not a missing one: the test says why in the keyring's
// words, sends nothing, and works once the store answers again.
TEST_F(AccountEditorSessionTest, AStoredKeyThatCannotBeReadIsNotTakenForNone)
{
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage));
    const auto account = keyAccount();
    const auto session = open(account->id());
    const struct {
        KeychainError::Cause cause;
        QString message;
    } cases[] = {
        { KeychainError::Cause::noSecretService,
            u"The API key could not be read: no Secret Service (for example GNOME Keyring) is running on this "
            "desktop. Start one, then test again, or type the key above."_qs },
        { KeychainError::Cause::failed,
            u"The API key could not be read from the desktop's Secret Service (for example GNOME Keyring); it may be "
            "locked or not answering. Unlock it, then test again, or type the key above."_qs },
    };
    for (const auto &c : cases) {
        // Reads fail with this cause, which picks the wording of the message.
        m_secrets->failReads(-1, c.cause);
        session->testConnection();
        EXPECT_EQ(session->form().testMessage, c.message);
        EXPECT_TRUE(session->form().testFailed);
        // An unreadable key ends the test immediately, before any request.
        EXPECT_FALSE(session->form().isTestingConnection);
    }
    EXPECT_TRUE(m_server.requestsTo(kUsagePath).empty());

    // Once reads work, the same session sends the stored key.
    m_secrets->failReads(std::nullopt);
    session->testConnection();
    ASSERT_TRUE(waitUntilIdle(*session));
    const auto probes = m_server.requestsTo(kUsagePath);
    ASSERT_FALSE(probes.empty());
    EXPECT_EQ(probes[0].header("Authorization"), QByteArray("Bearer sk-previous"));
}
TEST_F(AccountEditorSessionTest, RejectedKeyGivesTheProvidersSentence)
{
    m_server.on(kUsagePath, Reply::json(401, R"({"error":{"message":"bad key"}})"));
    const auto session = open();
    session->chooseSecondTile();
    session->edit([](EditorForm &form) {
        form.secretInput = u"sk-wrong"_qs;
        // Metadata present before the test, to show that a rejection clears it.
        form.detectedMetadata = ProviderConnectionMetadata {};
    });
    session->testConnection();
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_EQ(session->form().testMessage, u"The provider rejected this credential."_qs);
    EXPECT_TRUE(session->form().testFailed);
    EXPECT_FALSE(session->form().detectedMetadata.has_value());
}

TEST_F(AccountEditorSessionTest, ATestThatRunsOutOfTimeSaysSoAsTheWizardDoes)
{
    m_server.on(kUsagePath, Reply::stalled());
    // A 200 ms timeout lets the stalled request time out quickly.
    const auto session = open(std::nullopt, std::chrono::milliseconds(200));
    session->chooseSecondTile();
    session->edit([](EditorForm &form) { form.secretInput = u"sk-admin"_qs; });
    session->testConnection();
    EXPECT_FALSE(session->form().testFailed) << "checking is no failure";
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_EQ(session->form().testMessage, ConnectionTest::kTimedOutMessage);
    // The wizard's sentence, word for word.
    EXPECT_EQ(session->form().testMessage,
        QStringLiteral("We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup."));
    EXPECT_TRUE(session->form().testFailed);
}

TEST_F(AccountEditorSessionTest, LateAnswerAfterAProviderSwitchOnlyEndsTheCheck)
{
    // The answer arrives 300 ms after the request, leaving time to change the form.
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage).after(std::chrono::milliseconds(300)));
    const auto session = open();
    session->chooseSecondTile();
    session->edit([](EditorForm &form) { form.secretInput = u"sk-admin"_qs; });
    session->testConnection();
    // The provider changes while the request is out.
    session->chooseProvider(AIProvider::anthropic);
    ASSERT_TRUE(waitUntilIdle(*session));
    // The late answer only ends the check: no metadata is applied and no message is shown.
    EXPECT_FALSE(session->form().detectedMetadata.has_value());
    EXPECT_FALSE(session->form().testMessage.has_value());
}

TEST_F(AccountEditorSessionTest, LateAnswerAfterTheKeyChangedIsDropped)
{
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage).after(std::chrono::milliseconds(300)));
    const auto session = open();
    session->chooseSecondTile();
    session->edit([](EditorForm &form) { form.secretInput = u"sk-admin"_qs; });
    session->testConnection();
    // The key changes while the request is out, so the answer belongs to a key the form no longer
    // holds.
    session->edit([](EditorForm &form) { form.secretInput = u"sk-other"_qs; });
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_FALSE(session->form().detectedMetadata.has_value());
    EXPECT_FALSE(session->form().testMessage.has_value());
}

TEST_F(AccountEditorSessionTest, AnswerAfterTheEditorClosedChangesNothing)
{
    m_server.on(kUsagePath, Reply::json(200, kEmptyPage).after(std::chrono::milliseconds(200)));
    const auto account = keyAccount();
    const std::vector<ProviderAccountValues> before = fileValues();
    auto session = open(account->id());
    session->testConnection();
    // Closed while the request is out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server.requestsTo(kUsagePath).empty(); }, 10000));
    session.reset();
    // Waits well past the 200 ms delay, so the answer has come and gone.
    QTest::qWait(600);
    EXPECT_EQ(fileValues(), before);
    // The late answer left neither the file nor the store changed.
    EXPECT_FALSE(m_store->hasChanges());
}

} // namespace
} // namespace tallyvane::test
