// The wizard's session: page moves, selection effects, the saved draft, and its connection check against a loopback
// OpenAI server, including the outcomes it must drop.
#include "workspace/onboarding/OnboardingSession.h"

#include "platform/KeychainError.h"
#include "platform/UserSettings.h"
#include "providers/OpenAIServerTest.h"
#include "support/FixedClock.h"
#include "workspace/onboarding/OnboardingDraftStore.h"
#include "workspace/onboarding/OnboardingPageRules.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tallyvane::test {
namespace {

using namespace std::chrono_literals;
using Reply = HttpTestServer::Reply;
using Focus = OnboardingFocusField;

// Uses the server fixture's moment so the fixed clock and the expected initial fields agree.
constexpr Instant kNow = openai::kNow;
const QString kKey = QString::fromLatin1(openai::kKey);

// Builds on the loopback OpenAI server fixture, which provides server, clock, timeout and
// context() to each session made here.
class OnboardingSessionTest : public OpenAIServerTest {
protected:
    void SetUp() override
    {
        OpenAIServerTest::SetUp();
        // The request timeout for the connector. It is short so requests left behind by a deadline
        // or a cancel end quickly and lateResultDropped arrives within the tests' waits.
        timeout = 400ms;
        // Settings come before the session because makeSession reads any saved draft from them.
        settings = std::make_unique<UserSettings>(directory.filePath("settings.ini"));
        session = makeSession();
    }

    // Destroys the session first, then lets queued events run, so nothing queued by it runs
    // against a half-torn-down fixture.
    void TearDown() override
    {
        session.reset();
        QTest::qWait(0);
    }

    // Each session records its host callbacks in events and drafts. Account creation reports
    // acceptDrafts and sets creationFailure as the reason. appear() is called before returning,
    // which is when a saved draft becomes visible through hasSavedDraft().
    std::unique_ptr<OnboardingSession> makeSession(QStringList existing = {})
    {
        OnboardingSession::Callbacks callbacks {
            .onCreateAccount =
                [this](const OnboardingDraft &draft, QString &failure) {
                    drafts.push_back(draft);
                    failure = creationFailure;
                    events.append("create");
                    return acceptDrafts;
                },
            .onExploreSample = [this] { events.append("sample"); },
            .onFinish = [this] { events.append("finish"); },
            .dismiss = [this] { events.append("dismiss"); },
        };
        // The host's own check treats "Host name" as taken, apart from the existing labels passed
        // in.
        OnboardingSession::Context context { .existingLabels = existing,
            .labelExists = [](const QString &label) { return label == QStringLiteral("Host name"); },
            .clock = clock,
            .connector = ConnectionTest::openAIConnector(this->context()) };
        auto made = std::make_unique<OnboardingSession>(*settings, callbacks, context);
        made->appear();
        return made;
    }

    // Only the usage reply can be delayed, to keep a check running for a while; the costs reply
    // comes at once.
    void answerWithSuccess(std::chrono::milliseconds delay = 0ms)
    {
        server.on(openai::kUsagePath, Reply::json(200, openai::kUsageBody).after(delay));
        server.on(openai::kCostsPath, Reply::json(200, openai::kCostsBody));
    }

    // Walks to the connection page in key mode with `key` typed.
    void toKeyPage(const QString &key = kKey)
    {
        // Provider page, then name with a label, then connection. An ASSERT here ends only this
        // helper, not the calling test.
        session->startSetup();
        session->next();
        session->setLabel(QStringLiteral("Team"));
        session->next();
        session->selectConnectionMode(ConnectionMode::apiKey);
        session->setApiKey(key);
        ASSERT_EQ(session->page(), OnboardingPage::connection);
    }

    // Returns false if a check is still running when the wait runs out.
    bool waitForCheck(int milliseconds = 5000)
    {
        return QTest::qWaitFor([&] { return !session->isTestingConnection(); }, milliseconds);
    }

    QTemporaryDir directory;
    std::unique_ptr<UserSettings> settings;
    std::unique_ptr<OnboardingSession> session;
    // Every draft handed to the host's create callback, refused or not.
    std::vector<OnboardingDraft> drafts;
    // Callback names in the order they were called, to check ordering as well as presence.
    QStringList events;
    bool acceptDrafts = true;
    // What the host says went wrong when it refuses a draft.
    QString creationFailure;
};

TEST_F(OnboardingSessionTest, StartsOnTheWelcomePageWithTheInitialState)
{
    EXPECT_EQ(session->page(), OnboardingPage::welcome);
    EXPECT_EQ(session->fields(), OnboardingFields::initial(kNow));
    EXPECT_FALSE(session->hasSavedDraft());
    EXPECT_EQ(session->resumePage(), OnboardingPage::provider);
    // A new session uses the default check limit; some tests below shorten it.
    EXPECT_EQ(session->connectionTest().timeLimit(), ConnectionTest::kDefaultTimeLimit);
    EXPECT_EQ(session->focusedField(), std::nullopt);
}

TEST_F(OnboardingSessionTest, WalksThePagesAndHandsOverTheDraft)
{
    session->startSetup();
    EXPECT_EQ(session->page(), OnboardingPage::provider);
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::name);
    EXPECT_EQ(session->focusedField(), Focus::label);

    // Next on the name page with no label stays put and says why.
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::name);
    EXPECT_EQ(session->validationMessage(), QStringLiteral("Give this account a short name, like Claude · Work."));
    session->back();
    EXPECT_EQ(session->page(), OnboardingPage::provider);
    EXPECT_EQ(session->validationMessage(), std::nullopt) << "a page change clears the message";
    session->next();
    // Blanks around the label are accepted and handed over unchanged.
    session->setLabel(QStringLiteral(" Team "));
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::connection);
    EXPECT_EQ(session->focusedField(), Focus::choice) << "the chosen way of connecting, not a button";

    // The connection page starts in mock mode, so Next creates the account with no test.
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::ready);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].connectionMode, ConnectionMode::mock);
    EXPECT_EQ(drafts[0].label, QStringLiteral(" Team "));
    // On the ready page Next and Back do nothing.
    session->next();
    session->back();
    EXPECT_EQ(session->page(), OnboardingPage::ready) << "nothing leads on from the ready page but its buttons";

    // Opening the dashboard finishes and then dismisses, after the earlier create.
    session->openDashboard();
    EXPECT_EQ(events, (QStringList { "create", "finish", "dismiss" }));
}

TEST_F(OnboardingSessionTest, RefusedDraftKeepsEverythingAndSaysSo)
{
    acceptDrafts = false;
    session->startSetup();
    session->next();
    session->setLabel(QStringLiteral("Team"));
    session->next();
    session->selectConnectionMode(ConnectionMode::manual);
    session->setManualText(Focus::shortUsed, QStringLiteral("3"));
    session->setManualText(Focus::shortLimit, QStringLiteral("10"));
    const OnboardingFields before = session->fields();
    // A marker in the draft keys shows whether a refused draft leaves the saved draft alone.
    settings->setValue(OnboardingDraftStore::kLabel, QStringLiteral("Saved"));
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::connection);
    EXPECT_EQ(session->validationMessage(), OnboardingPageRules::kSaveFailed);
    EXPECT_EQ(session->fields(), before);
    // A refusal writes nothing to the settings, so the marker remains.
    EXPECT_EQ(settings->stringValue(OnboardingDraftStore::kLabel), QStringLiteral("Saved"));
    acceptDrafts = true;
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::ready);
    EXPECT_EQ(settings->stringValue(OnboardingDraftStore::kLabel), QString()) << "success clears the saved draft";
}

TEST_F(OnboardingSessionTest, DuplicateNameNeedsUseAnywayUntilTheNameChanges)
{
    // Recreated so "Work" is an existing label.
    session = makeSession({ QStringLiteral("Work") });
    session->startSetup();
    session->next();
    // "work\n" matches "Work" despite its case and line break; "Host name" is caught only by the
    // host's labelExists.
    for (const QString &label : { QStringLiteral("work\n"), QStringLiteral("Host name") }) {
        session->setLabel(label);
        EXPECT_TRUE(session->isDuplicateName());
        session->next();
        EXPECT_EQ(session->page(), OnboardingPage::name);
        EXPECT_EQ(session->validationMessage(),
            QStringLiteral("Choose a different name so you can tell these "
                           "subscriptions apart, or choose Use anyway."));
        // Confirming clears the message but not the duplicate flag itself.
        session->confirmDuplicateName();
        EXPECT_EQ(session->validationMessage(), std::nullopt);
        EXPECT_TRUE(session->isDuplicateName());
    }
    // Still a duplicate under another case, but any edit drops the confirmation, so Use anyway
    // must be chosen again.
    session->setLabel(QStringLiteral("WORK"));
    EXPECT_FALSE(session->fields().duplicateNameConfirmed) << "editing the name asks again";
    session->confirmDuplicateName();
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::connection);
}

// One selection row: setup on the session, the selection under test, and an edit turning initial
// fields into the expected ones.
struct SelectionCase {
    const char *name;
    std::function<void(OnboardingSession &)> before;
    std::function<void(OnboardingSession &)> act;
    std::function<void(OnboardingFields &)> expect;
};

void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

// Puts in a manual entry whose used value exceeds its limit and whose weekly reset is already
// past, then confirms both.
void typeManual(OnboardingSession &s)
{
    s.setLabel(QStringLiteral("Team"));
    s.setManualUnit(UsageUnit::tokens);
    s.setManualText(Focus::shortUsed, QStringLiteral("6"));
    s.setManualText(Focus::shortLimit, QStringLiteral("5"));
    // A reset ten seconds before kNow is already past, which is why the overdue confirmation below
    // applies.
    s.setResetMode(OnboardingSession::Window::weekly, OnboardingResetMode::setTime);
    s.setResetDate(OnboardingSession::Window::weekly, kNow - 10);
    s.setOverageConfirmed(true);
    s.setOverdueConfirmed(true);
}

// The fields typeManual is expected to produce; it must change whenever typeManual does.
void typedManual(OnboardingFields &f)
{
    f.label = "Team";
    f.manualUnit = UsageUnit::tokens;
    f.shortUsed = "6";
    f.shortLimit = "5";
    f.weeklyResetMode = OnboardingResetMode::setTime;
    f.weeklyResetDate = kNow - 10;
    f.manualOverageConfirmed = true;
    f.overdueResetConfirmed = true;
}

const std::vector<SelectionCase> kSelectionCases {
    { "sameProviderChangesNothing",
        [](auto &s) {
            // openAI is already the initial provider, so selecting it again keeps every typed
            // value.
            s.selectConnectionMode(ConnectionMode::manual);
            typeManual(s);
        },
        [](auto &s) { s.selectProvider(AIProvider::openAI); },
        [](auto &f) {
            f.connectionMode = ConnectionMode::manual;
            typedManual(f);
        } },
    { "otherProviderResetsItsState",
        [](auto &s) {
            // Another provider clears everything typed, the label included, but keeps manual mode
            // and brings its own unit.
            s.selectConnectionMode(ConnectionMode::manual);
            typeManual(s);
        },
        [](auto &s) { s.selectProvider(AIProvider::xAI); },
        [](auto &f) {
            f.provider = AIProvider::xAI;
            f.manualUnit = UsageUnit::messages;
            f.connectionMode = ConnectionMode::manual;
        } },
    { "keyModeBecomesManualForAnthropic",
        [](auto &s) {
            // Anthropic has no key mode here, so the mode becomes manual and the key is emptied.
            s.selectConnectionMode(ConnectionMode::apiKey);
            s.setApiKey(QStringLiteral("sk-1"));
            s.setLabel(QStringLiteral("Team"));
        },
        [](auto &s) { s.selectProvider(AIProvider::anthropic); },
        [](auto &f) {
            f.provider = AIProvider::anthropic;
            f.manualUnit = UsageUnit::messages;
            f.connectionMode = ConnectionMode::manual;
        } },
    { "sampleModeStaysForGemini", [](auto &s) { s.setLabel(QStringLiteral("Team")); },
        [](auto &s) { s.selectProvider(AIProvider::gemini); },
        [](auto &f) {
            // The label is cleared while the initial mode stays.
            f.provider = AIProvider::gemini;
            f.manualUnit = UsageUnit::messages;
        } },
    { "backToOpenAIUsesRequests", [](auto &s) { s.selectProvider(AIProvider::gemini); },
        [](auto &s) { s.selectProvider(AIProvider::openAI); }, [](auto &) {} },
    { "keyToManualEmptiesTheKey",
        [](auto &s) {
            // Leaving key mode empties the key.
            s.selectConnectionMode(ConnectionMode::apiKey);
            s.setApiKey(QStringLiteral("sk-1"));
        },
        [](auto &s) { s.selectConnectionMode(ConnectionMode::manual); },
        [](auto &f) { f.connectionMode = ConnectionMode::manual; } },
    { "manualToSampleKeepsNumbersNotConfirmations",
        [](auto &s) {
            // Mock mode keeps the typed numbers but drops both confirmations.
            s.selectConnectionMode(ConnectionMode::manual);
            typeManual(s);
        },
        [](auto &s) { s.selectConnectionMode(ConnectionMode::mock); },
        [](auto &f) {
            typedManual(f);
            f.manualOverageConfirmed = false;
            f.overdueResetConfirmed = false;
        } },
    { "manualToKeyKeepsNumbersNotConfirmations",
        [](auto &s) {
            // Key mode does the same: numbers kept, confirmations dropped.
            s.selectConnectionMode(ConnectionMode::manual);
            typeManual(s);
        },
        [](auto &s) { s.selectConnectionMode(ConnectionMode::apiKey); },
        [](auto &f) {
            typedManual(f);
            f.connectionMode = ConnectionMode::apiKey;
            f.manualOverageConfirmed = false;
            f.overdueResetConfirmed = false;
        } },
    { "keyToKeyKeepsTheKey",
        [](auto &s) {
            // Choosing the mode already chosen keeps the key.
            s.selectConnectionMode(ConnectionMode::apiKey);
            s.setApiKey(QStringLiteral("sk-1"));
        },
        [](auto &s) { s.selectConnectionMode(ConnectionMode::apiKey); },
        [](auto &f) {
            f.connectionMode = ConnectionMode::apiKey;
            f.apiKey = "sk-1";
        } },
};

class SelectionTest : public OnboardingSessionTest, public ::testing::WithParamInterface<SelectionCase> { };

TEST_P(SelectionTest, SelectionResetsWhatBelongsToTheOldChoice)
{
    const SelectionCase &c = GetParam();
    session->startSetup();
    c.before(*session);
    // Recorded so the test can check that the selection leaves the page where it was.
    const OnboardingPage page = session->page();
    c.act(*session);
    OnboardingFields expected = OnboardingFields::initial(kNow);
    c.expect(expected);
    EXPECT_EQ(session->fields(), expected);
    EXPECT_EQ(session->page(), page) << "selection never moves the page";
    EXPECT_FALSE(session->connectionVerified());
}

INSTANTIATE_TEST_SUITE_P(Choices, SelectionTest, ::testing::ValuesIn(kSelectionCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnboardingSessionTest, SelectionClearsTheValidationMessage)
{
    session->startSetup();
    session->next();
    // The second Next fails on the missing label and leaves a message to clear.
    session->next();
    ASSERT_TRUE(session->validationMessage());
    // Selecting a mode clears the message even on the name page.
    session->selectConnectionMode(ConnectionMode::manual);
    EXPECT_EQ(session->validationMessage(), std::nullopt);
    session->next();
    session->next();
    ASSERT_TRUE(session->validationMessage());
    // Selecting a provider clears it too.
    session->selectProvider(AIProvider::anthropic);
    EXPECT_EQ(session->validationMessage(), std::nullopt);
}

TEST_F(OnboardingSessionTest, SaveForLaterThenResumeLandsOnTheSavedPage)
{
    session->startSetup();
    session->selectProvider(AIProvider::anthropic);
    session->next();
    session->setLabel(QStringLiteral("Claude · Work"));
    session->next();
    session->selectConnectionMode(ConnectionMode::manual);
    session->setManualText(Focus::weeklyUsed, QStringLiteral("40"));
    // Only dismiss is called: no account is created and the session does not finish.
    session->saveDraftAndDismiss();
    EXPECT_EQ(events, (QStringList { "dismiss" }));

    // A new session restores the saved draft when it appears but still opens on welcome.
    session = makeSession();
    EXPECT_TRUE(session->hasSavedDraft());
    EXPECT_EQ(session->page(), OnboardingPage::welcome);
    EXPECT_EQ(session->resumePage(), OnboardingPage::connection);
    EXPECT_EQ(session->fields().label, QStringLiteral("Claude · Work"));
    EXPECT_EQ(session->fields().connectionMode, ConnectionMode::manual);
    // Starting setup jumps to the saved page, and the typed numbers are there.
    session->startSetup();
    EXPECT_EQ(session->page(), OnboardingPage::connection);
    EXPECT_EQ(session->fields().weeklyUsed, QStringLiteral("40"));
}

TEST_F(OnboardingSessionTest, StartOverForgetsTheSavedDraftButKeepsTheLoadedFields)
{
    OnboardingFields typed = OnboardingFields::initial(kNow);
    typed.label = QStringLiteral("Team");
    // The draft is saved straight through the store, as an earlier session would have done.
    OnboardingDraftStore(*settings).save(OnboardingSavedDraft::of(typed, OnboardingPage::name));
    session = makeSession();
    ASSERT_TRUE(session->hasSavedDraft());
    // Start over drops the stored draft and the resume page, yet keeps the fields already loaded
    // from it.
    session->startOver();
    EXPECT_EQ(session->page(), OnboardingPage::provider);
    EXPECT_FALSE(session->hasSavedDraft());
    EXPECT_EQ(session->fields().label, QStringLiteral("Team"));
    EXPECT_FALSE(OnboardingDraftStore(*settings).load().exists());
}

TEST_F(OnboardingSessionTest, LaterKeepsTheDraftAndSampleRemovesItFirst)
{
    OnboardingFields typed = OnboardingFields::initial(kNow);
    typed.label = QStringLiteral("Team");
    OnboardingDraftStore(*settings).save(OnboardingSavedDraft::of(typed, OnboardingPage::name));
    session = makeSession();
    // Later dismisses without touching the stored draft.
    session->later();
    EXPECT_EQ(events, (QStringList { "dismiss" }));
    EXPECT_TRUE(OnboardingDraftStore(*settings).load().exists());

    events.clear();
    session = makeSession();
    bool draftGoneBeforeSample = false;
    // Records, at a change seen before any callback, whether the draft is already gone. If no
    // change comes first, the flag stays false and the test fails.
    QObject::connect(session.get(), &OnboardingSession::changed, [&] {
        if (events.isEmpty())
            draftGoneBeforeSample = !OnboardingDraftStore(*settings).load().exists();
    });
    session->trySampleWorkspace();
    EXPECT_TRUE(draftGoneBeforeSample);
    EXPECT_EQ(events, (QStringList { "sample", "finish", "dismiss" }));
}

TEST_F(OnboardingSessionTest, ResetForAnotherStartsAfreshOnTheProviderPage)
{
    session->startSetup();
    session->selectProvider(AIProvider::xAI);
    session->next();
    session->setLabel(QStringLiteral("Grok"));
    session->next();
    session->next();
    ASSERT_EQ(session->page(), OnboardingPage::ready);
    // Moves the clock so a fresh initial state differs from the first one.
    clock->advance(60);
    session->resetForAnother();
    EXPECT_EQ(session->page(), OnboardingPage::provider);
    // Matching the initial state at kNow + 60 shows the reset reads the clock again.
    EXPECT_EQ(session->fields(), OnboardingFields::initial(kNow + 60));
    EXPECT_FALSE(session->hasSavedDraft());
}

TEST_F(OnboardingSessionTest, KeyNeverReachesTheSettingsFile)
{
    toKeyPage(QStringLiteral("sk-admin-never-saved"));
    session->saveDraftAndDismiss();
    settings->sync();
    QFile file(settings->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_FALSE(contents.contains("sk-admin-never-saved"));
    // The mode is stored, so a resumed draft returns in key mode.
    EXPECT_TRUE(contents.contains("onboardingDraftMode=apiKey"));
    // Closing also empties the key held in memory.
    EXPECT_EQ(session->fields().apiKey, QString()) << "closing forgets the key";

    session = makeSession();
    EXPECT_EQ(session->fields().apiKey, QString());
    // The restored key mode starts unverified and with no key.
    EXPECT_FALSE(session->connectionVerified());
    EXPECT_EQ(session->fields().connectionMode, ConnectionMode::apiKey);
}

TEST_F(OnboardingSessionTest, BlankKeyAsksForAKeyAndSendsNothing)
{
    // A key of blanks and a line break counts as no key.
    toKeyPage(QStringLiteral("  \n"));
    QSignalSpy focus(session.get(), &OnboardingSession::focusRequested);
    session->testConnection();
    EXPECT_EQ(session->connectionTestMessage(), QStringLiteral("Paste a key first."));
    EXPECT_FALSE(session->connectionTestFailed()) << "a prompt, not a failed check";
    EXPECT_FALSE(session->isTestingConnection());
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).value<Focus>(), Focus::apiKey);
    // A short wait lets any request that was wrongly sent reach the server before checking it got
    // none.
    QTest::qWait(20);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OnboardingSessionTest, PastedKeyWithALineBreakVerifiesAndIsHandedOverTrimmed)
{
    answerWithSuccess();
    // A pasted line break, as copying a key often leaves one.
    toKeyPage(kKey + QStringLiteral("\n"));
    // Next before any check asks for one.
    session->next();
    EXPECT_EQ(
        session->validationMessage(), QStringLiteral("Test the connection before continuing, or choose manual setup."));
    session->testConnection();
    EXPECT_TRUE(session->isTestingConnection());
    EXPECT_EQ(session->connectionTestMessage(), QStringLiteral("Checking the official endpoint…"));
    // Next while the check runs creates nothing.
    session->next();
    EXPECT_TRUE(drafts.empty()) << "nothing is handed over while the check runs";
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(session->connectionVerified());
    ASSERT_TRUE(session->connectionMetadata());
    EXPECT_EQ(
        session->connectionTestMessage(), QStringLiteral("Connected — provider metadata and rate limits detected."));
    EXPECT_FALSE(session->connectionTestFailed());
    // The Authorization header carries the key without its line break.
    EXPECT_EQ(
        server.requestsTo(openai::kUsagePath).at(0).header("Authorization"), QByteArray("Bearer ") + openai::kKey);

    // After a pass, Next hands over the trimmed key with the metadata the check found.
    session->next();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].apiKey, kKey);
    EXPECT_EQ(drafts[0].connectionMetadata, session->connectionMetadata());
    EXPECT_EQ(session->page(), OnboardingPage::ready);
}

TEST_F(OnboardingSessionTest, APassedTestClearsTheSentenceAskingForOneAtOnce)
{
    // A refused key leaves the sentence as it is: a test is still needed.
    server.on(openai::kUsagePath, Reply::json(401, QByteArrayLiteral("{\"error\":{\"message\":\"bad key\"}}")));
    toKeyPage();
    session->next();
    // The sentence asking for a test is shown before the failing check starts.
    ASSERT_EQ(session->validationMessage(), OnboardingPageRules::kTestFirst);
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(session->connectionTestFailed());
    EXPECT_EQ(session->validationMessage(), OnboardingPageRules::kTestFirst);

    // Swapping the usage route to a success for the second check.
    answerWithSuccess();
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    EXPECT_TRUE(session->connectionVerified());
    EXPECT_EQ(session->validationMessage(), std::nullopt) << "once a test has passed, the sentence is false";
    EXPECT_EQ(session->page(), OnboardingPage::connection);
}

TEST_F(OnboardingSessionTest, ACreationFailureIsToldInTheHostsWordsAndAsksForTheFocus)
{
    acceptDrafts = false;
    // The host's reason replaces the general sentence.
    creationFailure = KeychainError::kNoSecretServiceMessage;
    session->startSetup();
    session->next();
    session->setLabel(QStringLiteral("Team"));
    session->next();
    session->selectConnectionMode(ConnectionMode::mock);
    QSignalSpy failed(session.get(), &OnboardingSession::creationFailed);
    session->next();
    EXPECT_EQ(session->page(), OnboardingPage::connection);
    EXPECT_EQ(session->validationMessage(), KeychainError::kNoSecretServiceMessage);
    EXPECT_EQ(failed.count(), 1);

    // A host that says nothing gets the general sentence.
    creationFailure.clear();
    // An empty reason falls back to kSaveFailed, and each refusal signals creationFailed again.
    session->next();
    EXPECT_EQ(session->validationMessage(), OnboardingPageRules::kSaveFailed);
    EXPECT_EQ(failed.count(), 2);
}

TEST_F(OnboardingSessionTest, EditingAVerifiedKeyClearsTheVerification)
{
    answerWithSuccess();
    toKeyPage();
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    ASSERT_TRUE(session->connectionVerified());
    // Any edit to a verified key drops the verification, the metadata and the message.
    session->setApiKey(kKey + QStringLiteral("x"));
    EXPECT_FALSE(session->connectionVerified());
    EXPECT_EQ(session->connectionMetadata(), std::nullopt);
    EXPECT_EQ(session->connectionTestMessage(), std::nullopt);
    session->next();
    EXPECT_EQ(
        session->validationMessage(), QStringLiteral("Test the connection before continuing, or choose manual setup."));
}

TEST_F(OnboardingSessionTest, DeadlineEndsTheCheckWithTheTwelveSecondSentence)
{
    // The server never answers, so only the deadline can end the check.
    server.on(openai::kUsagePath, Reply::stalled());
    toKeyPage();
    // The sentence says twelve seconds whatever the limit; 20 ms only makes the test quick.
    session->connectionTest().setTimeLimit(20ms);
    QSignalSpy dropped(&session->connectionTest(), &ConnectionTest::lateResultDropped);
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    EXPECT_EQ(session->connectionTestMessage(),
        QStringLiteral("We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup."));
    EXPECT_TRUE(session->connectionTestFailed());
    EXPECT_FALSE(session->connectionVerified());
    // The request left behind ends on the 400 ms timeout from SetUp, and its outcome, being late,
    // leaves the sentence as it was.
    ASSERT_TRUE(dropped.wait(5000)) << "the abandoned request ends on its own timeout";
    EXPECT_EQ(session->connectionTestMessage(),
        QStringLiteral("We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup."));
}

TEST_F(OnboardingSessionTest, DeadlineCountsTheTimeTheMachineSlept)
{
    server.on(openai::kUsagePath, Reply::stalled());
    // The request itself would give up long after this test.
    timeout = 60s;
    session = makeSession();
    toKeyPage();
    // The default twelve seconds, on a clock the test moves: the timer behind the deadline does not see the sleep.
    std::chrono::milliseconds elapsed { 5000 };
    // The deadline counts from the reading taken when the check starts: 5 s here. At 16 s, 11 s
    // have passed and one remains; at 18 s, 13 s have passed, over the default twelve.
    session->connectionTest().setElapsedClock([&elapsed] { return elapsed; });
    // Checks the deadline every 10 ms, so the 60 ms waits below see each clock move.
    session->connectionTest().setRecheckInterval(10ms);
    session->testConnection();
    QTest::qWait(60);
    EXPECT_TRUE(session->isTestingConnection()) << "still within its twelve seconds";
    elapsed += 11s;
    QTest::qWait(60);
    EXPECT_TRUE(session->isTestingConnection()) << "one second left";
    // The machine slept past the deadline.
    elapsed += 2s;
    // Ending needs no wait for the real timer, only the next recheck.
    ASSERT_TRUE(waitForCheck(2000));
    EXPECT_EQ(session->connectionTestMessage(), OnboardingPageRules::kUnreachable);
    EXPECT_FALSE(session->connectionVerified());
}

TEST_F(OnboardingSessionTest, SuccessAfterTheDeadlineIsIgnored)
{
    // The success comes 150 ms in, long after the 20 ms limit.
    answerWithSuccess(150ms);
    toKeyPage();
    session->connectionTest().setTimeLimit(20ms);
    QSignalSpy dropped(&session->connectionTest(), &ConnectionTest::lateResultDropped);
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    // The late success is dropped, not applied.
    ASSERT_TRUE(dropped.wait(5000));
    EXPECT_FALSE(session->connectionVerified());
    EXPECT_EQ(session->connectionMetadata(), std::nullopt);
    EXPECT_EQ(session->connectionTestMessage(), OnboardingPageRules::kUnreachable);
}

// One way to end a running check and the message expected after its outcome is dropped.
struct LateCase {
    const char *name;
    std::function<void(OnboardingSession &)> interrupt;
    std::optional<QString> message;
};

void PrintTo(const LateCase &c, std::ostream *os)
{
    *os << c.name;
}

class LateOutcomeTest : public OnboardingSessionTest, public ::testing::WithParamInterface<LateCase> { };

TEST_P(LateOutcomeTest, OutcomeForAnotherKeyIsDropped)
{
    // The 100 ms delay keeps the reply from arriving before the interruption.
    answerWithSuccess(100ms);
    toKeyPage();
    QSignalSpy dropped(&session->connectionTest(), &ConnectionTest::lateResultDropped);
    session->testConnection();
    // The interruption happens at once, while the request is in flight.
    GetParam().interrupt(*session);
    // Each interruption ends the check in the session right away, before the server answers.
    EXPECT_FALSE(session->isTestingConnection());
    ASSERT_TRUE(dropped.wait(5000));
    EXPECT_FALSE(session->connectionVerified());
    EXPECT_EQ(session->connectionMetadata(), std::nullopt);
    // Edits and selections clear the message, cancel shows kCancelled, and closing leaves
    // kChecking.
    EXPECT_EQ(session->connectionTestMessage(), GetParam().message);
    EXPECT_FALSE(session->isTestingConnection());
}

INSTANTIATE_TEST_SUITE_P(Interruptions, LateOutcomeTest,
    ::testing::Values(LateCase { "keyEdited", [](auto &s) { s.setApiKey(QStringLiteral("sk-other")); }, std::nullopt },
        LateCase { "providerChanged", [](auto &s) { s.selectProvider(AIProvider::anthropic); }, std::nullopt },
        LateCase { "modeChanged", [](auto &s) { s.selectConnectionMode(ConnectionMode::manual); }, std::nullopt },
        LateCase { "cancelled", [](auto &s) { s.cancelConnectionTest(); }, OnboardingPageRules::kCancelled },
        LateCase { "closed", [](auto &s) { s.disappear(); }, OnboardingPageRules::kChecking }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnboardingSessionTest, CancelThenANewCheckGetsOnlyItsOwnOutcome)
{
    answerWithSuccess(100ms);
    toKeyPage();
    QSignalSpy dropped(&session->connectionTest(), &ConnectionTest::lateResultDropped);
    session->testConnection();
    // Cancelling shows kCancelled at once, while the first request is still in flight.
    session->cancelConnectionTest();
    EXPECT_EQ(session->connectionTestMessage(), OnboardingPageRules::kCancelled);
    // The second check gets a refusal, unlike the first one's delayed success.
    server.on(openai::kUsagePath, Reply::json(401, "{}"));
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    EXPECT_EQ(session->connectionTestMessage(),
        QStringLiteral("This key was rejected. OpenAI usage needs an organization admin key."));
    // The drop may already have come during the wait, so the count is checked before waiting
    // again.
    ASSERT_TRUE(dropped.count() > 0 || dropped.wait(5000));
    EXPECT_FALSE(session->connectionVerified());
    // The first check's success, arriving late, does not overwrite the second's refusal.
    EXPECT_EQ(session->connectionTestMessage(),
        QStringLiteral("This key was rejected. OpenAI usage needs an organization admin key."));
}

// One server reply and the sentence the check must show for it.
struct ServerSentenceCase {
    const char *name;
    Reply reply;
    QString sentence;
};

void PrintTo(const ServerSentenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ServerSentenceTest : public OnboardingSessionTest, public ::testing::WithParamInterface<ServerSentenceCase> { };

TEST_P(ServerSentenceTest, EachFailureOfTheServerHasItsSentence)
{
    server.on(openai::kUsagePath, GetParam().reply);
    toKeyPage();
    session->testConnection();
    ASSERT_TRUE(waitForCheck());
    // A reply that is not HTTP, a dropped connection and an undecodable 200 body all get the same
    // sentence as a timeout.
    EXPECT_EQ(session->connectionTestMessage(), GetParam().sentence);
    EXPECT_FALSE(session->connectionVerified());
}

INSTANTIATE_TEST_SUITE_P(Failures, ServerSentenceTest,
    ::testing::Values(ServerSentenceCase { "unauthorized", Reply::json(401, "{}"),
                          "This key was rejected. OpenAI usage needs an organization admin key." },
        ServerSentenceCase {
            "rateLimited", Reply::json(429, "{}"), "OpenAI asked us to wait. Try again later or choose manual setup." },
        ServerSentenceCase { "server", Reply::json(500, R"({"error":{"message":"down"}})"),
            "OpenAI is unavailable right now. Try again later or choose manual setup." },
        ServerSentenceCase { "notHttp", Reply::raw("nonsense\r\n\r\n"),
            "We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup." },
        ServerSentenceCase {
            "dropped", Reply::dropped(), "We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup." },
        ServerSentenceCase { "undecodable", Reply::json(200, "[]"),
            "We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup." }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnboardingSessionTest, SaveForLaterWaitsForARunningCheck)
{
    answerWithSuccess(50ms);
    toKeyPage();
    session->testConnection();
    // Save for later does nothing while a check runs: no dismiss, and nothing stored.
    session->saveDraftAndDismiss();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(OnboardingDraftStore(*settings).load().exists());
    // Back still works during the check.
    session->back();
    EXPECT_EQ(session->page(), OnboardingPage::name) << "Back stays available";
    // Lets the check end before TearDown destroys the session.
    ASSERT_TRUE(waitForCheck());
}

} // namespace
} // namespace tallyvane::test
