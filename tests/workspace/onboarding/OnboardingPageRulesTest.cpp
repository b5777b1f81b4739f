// The page rules: every message of next() per page, where the focus goes, the draft, and the check's sentences.
#include "workspace/onboarding/OnboardingPageRules.h"
#include "providers/NetworkError.h"
#include "providers/UsageProviderError.h"
#include "support/MixedDesktopLocale.h"

#include <gtest/gtest.h>

namespace tallyvane::test {
namespace {

// The same instant is used as "now" for every Check and as the base of every reset date, so "kNow"
// and "kNow - 1" fall on either side of the overdue rule.
constexpr Instant kNow = 731764800.0;
using Focus = OnboardingFocusField;

// `verified` and `duplicate` are handed to the Check as connectionVerified and duplicateName. The
// rules do not work them out from the fields. `message` and `focus` are compared with
// validationMessage and firstInvalidField separately, and a case can expect a focus even when no
// message is given.
struct CheckCase {
    const char *name;
    OnboardingPage page;
    std::function<void(OnboardingFields &)> edit;
    bool verified;
    bool duplicate;
    std::optional<QString> message;
    std::optional<Focus> focus;
};

// Lets gtest print a case by its name, since the struct holds a std::function it cannot print.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString kNameMissing = QStringLiteral("Give this account a short name, like Claude · Work.");
const QString kDuplicate
    = QStringLiteral("Choose a different name so you can tell these subscriptions apart, or choose Use anyway.");
const QString kKeyMissing = QStringLiteral("Paste the organization admin key, or choose manual setup.");
const QString kUntested = QStringLiteral("Test the connection before continuing, or choose manual setup.");
const QString kNoConnector = QStringLiteral("This provider has no live connector here; choose manual setup.");
const QString kNoLimit = QStringLiteral("Add at least one limit, or choose the safe sample instead.");
const QString kHalfCurrent = QStringLiteral("Add both Used and Limit for the current window, or leave both blank.");
const QString kHalfWeekly = QStringLiteral("Add both Used and Limit for the weekly window, or leave both blank.");
const QString kNumbers = QStringLiteral("Use numbers of 0 or more, with a limit greater than 0.");
// The same out-of-range sentence with the US decimal-mark hint, which is the sentence for text
// that cannot be read as a number at all.
const QString kNumbersTyped
    = kNumbers + QStringLiteral(" Write numbers with a period as the decimal mark, as in \"2.5\".");
const QString kOverage = QStringLiteral("Used is above the limit. Confirm this is an overage to continue.");
const QString kOverdue
    = QStringLiteral("A reset time has passed. Confirm that this window is already overdue, or choose a future time.");

// Returns an edit that first sets the connection mode and then runs the optional extra edit. Both
// are captured by value, so the edit stays valid inside the static case list.
auto mode(ConnectionMode connectionMode, std::function<void(OnboardingFields &)> more = {})
{
    return [=](OnboardingFields &f) {
        f.connectionMode = connectionMode;
        if (more)
            more(f);
    };
}

// Pages without rules give neither a message nor a focus. The name page counts whitespace-only
// labels as missing, and a duplicate passes once duplicateNameConfirmed is set. The browser mode
// fails even with a verified connection. In key mode a missing or blank key is reported before an
// untested one. The manual cases below show the order of checks: empty, half pairs, readability
// and range, overage, then past resets.
const std::vector<CheckCase> kCheckCases {
    { "welcomeHasNoRules", OnboardingPage::welcome, {}, false, false, std::nullopt, std::nullopt },
    { "providerHasNoRules", OnboardingPage::provider, {}, false, false, std::nullopt, std::nullopt },
    { "readyHasNoRules", OnboardingPage::ready, {}, false, false, std::nullopt, std::nullopt },
    { "emptyName", OnboardingPage::name, {}, false, false, kNameMissing, Focus::label },
    { "blankName", OnboardingPage::name, [](auto &f) { f.label = " \n\t"; }, false, false, kNameMissing, Focus::label },
    { "duplicateName", OnboardingPage::name, [](auto &f) { f.label = "Work"; }, false, true, kDuplicate, Focus::label },
    { "confirmedDuplicate", OnboardingPage::name,
        [](auto &f) {
            // Both the duplicate flag and the confirmation are set, so only the confirmation can
            // explain why there is no message.
            f.label = "Work";
            f.duplicateNameConfirmed = true;
        },
        false, true, std::nullopt, Focus::label },
    { "name", OnboardingPage::name, [](auto &f) { f.label = "Work"; }, false, false, std::nullopt, Focus::label },
    { "sampleHasNoRules", OnboardingPage::connection, mode(ConnectionMode::mock), false, false, std::nullopt,
        Focus::choice },
    { "browserNeverPasses", OnboardingPage::connection, mode(ConnectionMode::browser), true, false, kNoConnector,
        Focus::choice },
    { "keyMissing", OnboardingPage::connection, mode(ConnectionMode::apiKey), true, false, kKeyMissing, Focus::apiKey },
    { "keyBlank", OnboardingPage::connection, mode(ConnectionMode::apiKey, [](auto &f) { f.apiKey = "  \n"; }), true,
        false, kKeyMissing, Focus::apiKey },
    { "keyUntested", OnboardingPage::connection, mode(ConnectionMode::apiKey, [](auto &f) { f.apiKey = "sk-1"; }),
        false, false, kUntested, Focus::apiKey },
    { "keyVerified", OnboardingPage::connection, mode(ConnectionMode::apiKey, [](auto &f) { f.apiKey = "sk-1"; }), true,
        false, std::nullopt, Focus::apiKey },
    { "manualEmpty", OnboardingPage::connection, mode(ConnectionMode::manual), false, false, kNoLimit,
        Focus::shortUsed },
    { "manualHalfCurrent", OnboardingPage::connection, mode(ConnectionMode::manual, [](auto &f) { f.shortUsed = " "; }),
        false, false, kHalfCurrent, Focus::shortUsed },
    { "manualHalfWeekly", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // The current window is complete but the weekly window has only its limit, so the
                // weekly half-pair sentence comes up and the focus goes to weekly Used.
                f.shortUsed = "1";
                f.shortLimit = "5";
                f.weeklyLimit = "9";
            }),
        false, false, kHalfWeekly, Focus::weeklyUsed },
    { "manualBadNumber", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // "1,5" cannot be read under US English, so the sentence carries the decimal-mark
                // hint.
                f.shortUsed = "1,5";
                f.shortLimit = "5";
            }),
        false, false, kNumbersTyped, Focus::shortUsed },
    { "manualUnreadCurrentLimit", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "1";
                // Both the current limit and the weekly used value are unreadable. The current
                // window is checked first, so the focus goes to shortLimit.
                f.shortLimit = "ten";
                f.weeklyUsed = "abc";
                f.weeklyLimit = "9";
            }),
        false, false, kNumbersTyped, Focus::shortLimit },
    { "manualBlankCurrentUsed", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // A blank Used beside a filled limit is not an empty pair. It gets the plain
                // number sentence, without the hint for unreadable text.
                f.shortUsed = "  ";
                f.shortLimit = "5";
            }),
        false, false, kNumbers, Focus::shortUsed },
    { "manualUnreadWeeklyUsed", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.weeklyUsed = "abc";
                f.weeklyLimit = "9";
            }),
        false, false, kNumbersTyped, Focus::weeklyUsed },
    { "manualUnreadWeeklyLimit", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "1";
                f.shortLimit = "5";
                f.weeklyUsed = "2";
                // The infinity sign reads but is out of range, so the sentence is the plain one,
                // as in the rule checks of the manual allowance.
                f.weeklyLimit = "\u221E";
            }),
        false, false, kNumbers, Focus::weeklyLimit },
    // The message names the current window's missing half, so the empty-field rule stands.
    { "manualHalfCurrentBeforeUnreadWeekly", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "5";
                f.weeklyUsed = "abc";
                f.weeklyLimit = "9";
            }),
        false, false, kHalfCurrent, Focus::shortUsed },
    { "manualOverageBeforeUnreadWeekly", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // The overage sentence comes first here, while the focus expected is weekly Used.
                f.shortUsed = "6";
                f.shortLimit = "5";
                f.weeklyUsed = "abc";
                f.weeklyLimit = "9";
            }),
        false, false, kOverage, Focus::weeklyUsed },
    { "manualConfirmedOverageThenUnreadWeekly", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "6";
                f.shortLimit = "5";
                f.weeklyUsed = "1";
                f.weeklyLimit = "x";
                // Once the overage is confirmed, checking goes on and the weekly limit "x" becomes
                // the sentence and the focus.
                f.manualOverageConfirmed = true;
            }),
        false, false, kNumbersTyped, Focus::weeklyLimit },
    // A number that reads but is out of range is the field to fix too.
    { "manualZeroLimit", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.weeklyUsed = "5";
                f.weeklyLimit = "0";
            }),
        false, false, kNumbers, Focus::weeklyLimit },
    { "manualNegativeCurrentUsed", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "-1";
                f.shortLimit = "10";
            }),
        false, false, kNumbers, Focus::shortUsed },
    { "manualZeroCurrentLimitBeforeUnreadWeekly", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // A zero current limit is reported before the unreadable weekly used value,
                // because the current window is checked first.
                f.shortUsed = "1";
                f.shortLimit = "0";
                f.weeklyUsed = "abc";
                f.weeklyLimit = "9";
            }),
        false, false, kNumbers, Focus::shortLimit },
    { "manualOverage", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "6";
                f.shortLimit = "5";
            }),
        false, false, kOverage, Focus::weeklyUsed },
    { "manualOverageConfirmed", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "6";
                f.shortLimit = "5";
                f.manualOverageConfirmed = true;
            }),
        false, false, std::nullopt, Focus::weeklyUsed },
    { "manualPastReset", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "1";
                f.shortLimit = "5";
                f.weeklyResetMode = OnboardingResetMode::setTime;
                // A reset set exactly at kNow already counts as passed and needs the overdue
                // confirmation.
                f.weeklyResetDate = kNow;
            }),
        false, false, kOverdue, Focus::weeklyUsed },
    { "manualPastResetConfirmed", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                f.shortUsed = "1";
                f.shortLimit = "5";
                f.weeklyResetMode = OnboardingResetMode::setTime;
                // One second in the past, with overdueResetConfirmed set, passes.
                f.weeklyResetDate = kNow - 1;
                f.overdueResetConfirmed = true;
            }),
        false, false, std::nullopt, Focus::weeklyUsed },
    { "manualFutureReset", OnboardingPage::connection,
        mode(ConnectionMode::manual,
            [](auto &f) {
                // Only the weekly pair is filled, and the current window's reset is a minute
                // ahead, so nothing is refused.
                f.weeklyUsed = "0";
                f.weeklyLimit = "5";
                f.shortResetMode = OnboardingResetMode::setTime;
                f.shortResetDate = kNow + 60;
            }),
        false, false, std::nullopt, Focus::shortUsed },
};

class PageCheckTest : public ::testing::TestWithParam<CheckCase> { };

TEST_P(PageCheckTest, GivesTheFirstFailingRuleAndTheFieldToFix)
{
    const CheckCase &c = GetParam();
    // Every case starts from the initial fields at kNow, and the case's edit is applied on top, so
    // fields it does not touch keep their initial values.
    OnboardingPageRules::Check check { .page = c.page,
        .fields = OnboardingFields::initial(kNow),
        .connectionVerified = c.verified,
        .duplicateName = c.duplicate,
        .now = kNow };
    if (c.edit)
        c.edit(check.fields);
    EXPECT_EQ(OnboardingPageRules::validationMessage(check), c.message);
    EXPECT_EQ(OnboardingPageRules::firstInvalidField(check), c.focus);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCheckTest, ::testing::ValuesIn(kCheckCases),
    [](const auto &info) { return std::string(info.param.name); });

// Under German number formats "2.5" is no number and "2,5" is two and a half.
class ManualFocusUnderGermanNumbers : public MixedDesktopLocale { };

TEST_F(ManualFocusUnderGermanNumbers, TheFieldThatCannotBeReadTakesTheFocus)
{
    OnboardingPageRules::Check check { .page = OnboardingPage::connection,
        .fields = OnboardingFields::initial(kNow),
        .connectionVerified = false,
        .duplicateName = false,
        .now = kNow };
    check.fields.connectionMode = ConnectionMode::manual;
    // Under German number formats "2.5" cannot be read, so the focus goes to short Used. This
    // holds even though the US-formatted cases above treat the same text as valid.
    check.fields.shortUsed = QStringLiteral("2.5");
    check.fields.shortLimit = QStringLiteral("10");
    EXPECT_TRUE(OnboardingPageRules::validationMessage(check).has_value());
    EXPECT_EQ(OnboardingPageRules::firstInvalidField(check), Focus::shortUsed);

    // "2,5" now reads, so checking moves on to the weekly pair, where "7.5" is the first field
    // that cannot be read.
    check.fields.shortUsed = QStringLiteral("2,5");
    check.fields.weeklyUsed = QStringLiteral("1");
    check.fields.weeklyLimit = QStringLiteral("7.5");
    EXPECT_TRUE(OnboardingPageRules::validationMessage(check).has_value());
    EXPECT_EQ(OnboardingPageRules::firstInvalidField(check), Focus::weeklyLimit);
}

// A page opens on its first field or choice, never on a button of the footer.
TEST(OnboardingPageRulesTest, APageOpensOnItsFieldOrItsChoice)
{
    // The connection page opens on the key field only in key mode. Manual and mock open on the
    // mode choice. Welcome and ready have no field, so they return std::nullopt.
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::name, ConnectionMode::manual), Focus::label);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::connection, ConnectionMode::apiKey), Focus::apiKey);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::connection, ConnectionMode::manual), Focus::choice);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::connection, ConnectionMode::mock), Focus::choice);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::provider, ConnectionMode::apiKey), Focus::choice);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::welcome, ConnectionMode::mock), std::nullopt);
    EXPECT_EQ(OnboardingPageRules::currentField(OnboardingPage::ready, ConnectionMode::mock), std::nullopt);
}

TEST(OnboardingPageRulesTest, DuplicateNameAsksTheListThenTheHost)
{
    const QStringList existing { QStringLiteral("Work") };
    QStringList asked;
    // The host answers true only for "Team" and records every label it is asked about.
    const auto host = [&](const QString &label) {
        asked.append(label);
        return label == QStringLiteral("Team");
    };
    // " work\n" matches "Work" after trimming and ignoring case, so the host is never asked about
    // it.
    EXPECT_TRUE(OnboardingPageRules::isDuplicateName(QStringLiteral(" work\n"), existing, host));
    EXPECT_TRUE(OnboardingPageRules::isDuplicateName(QStringLiteral("  Team "), existing, host));
    EXPECT_FALSE(OnboardingPageRules::isDuplicateName(QStringLiteral("Home"), existing, host));
    // A blank label is never a duplicate and never reaches the host.
    EXPECT_FALSE(OnboardingPageRules::isDuplicateName(QStringLiteral("   "), existing, host));
    // With an empty host function, a label missing from the list is not a duplicate.
    EXPECT_FALSE(OnboardingPageRules::isDuplicateName(QStringLiteral("Team"), existing, {}));
    // The host saw only the trimmed "Team" and "Home". The list match, the blank label and the
    // call without a host never reached it.
    EXPECT_EQ(asked, (QStringList { QStringLiteral("Team"), QStringLiteral("Home") }));
}

TEST(OnboardingPageRulesTest, DraftCarriesTheTrimmedKeyAndReadsTheNumbers)
{
    OnboardingFields typed = OnboardingFields::initial(kNow);
    typed.provider = AIProvider::openAI;
    typed.label = QStringLiteral(" Team ");
    typed.connectionMode = ConnectionMode::apiKey;
    typed.apiKey = QStringLiteral(" sk-admin-1\n");
    typed.shortUsed = QStringLiteral(" 12 ");
    typed.shortLimit = QStringLiteral("abc");
    typed.weeklyUsed = QStringLiteral("inf");
    typed.weeklyLimit = QStringLiteral("1e1");
    typed.shortResetDate = kNow + 5;
    ProviderConnectionMetadata metadata;
    metadata.displayName = QStringLiteral("OpenAI API · Main");
    // The key is trimmed but the label is kept as typed. Numbers are trimmed before reading: " 12
    // " gives 12 and "1e1" gives 10, while "abc" and "inf" give no value. OpenAI makes an api
    // account.
    const OnboardingDraft draft = OnboardingPageRules::makeDraft(typed, metadata);
    EXPECT_EQ(draft.apiKey, QStringLiteral("sk-admin-1"));
    EXPECT_EQ(draft.label, QStringLiteral(" Team "));
    EXPECT_EQ(draft.accountKind, AccountKind::api);
    EXPECT_EQ(draft.manualShortUsed, 12.0);
    EXPECT_EQ(draft.manualShortLimit, std::nullopt);
    EXPECT_EQ(draft.manualWeeklyUsed, std::nullopt);
    EXPECT_EQ(draft.manualWeeklyLimit, 10.0);
    EXPECT_EQ(draft.manualShortReset, kNow + 5);
    // The reset date is copied into manualShortReset. The reset mode is left at its initial value,
    // though, and with that value shortResetAt() yields nothing.
    EXPECT_EQ(draft.shortResetAt(), std::nullopt) << "the date counts only with a known reset time";
    EXPECT_EQ(draft.connectionMetadata, metadata);
    for (AIProvider other : { AIProvider::anthropic, AIProvider::xAI, AIProvider::gemini }) {
        typed.provider = other;
        // Every provider other than OpenAI gives a consumer account, with or without metadata.
        EXPECT_EQ(OnboardingPageRules::makeDraft(typed, std::nullopt).accountKind, AccountKind::consumer);
    }
}

struct SentenceCase {
    const char *name;
    ConnectionTest::Outcome outcome;
    QString sentence;
};

void PrintTo(const SentenceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Wraps an exception in a failed outcome without metadata, so each case below differs only by the
// error it carries.
ConnectionTest::Outcome failed(std::exception_ptr error)
{
    return ConnectionTest::Outcome { .kind = ConnectionTest::Outcome::Kind::failed, .metadata = {}, .error = error };
}

class SentenceTest : public ::testing::TestWithParam<SentenceCase> { };

TEST_P(SentenceTest, EachOutcomeHasItsSentence)
{
    EXPECT_EQ(OnboardingPageRules::connectionMessage(GetParam().outcome), GetParam().sentence);
}

// A connection with metadata, even empty metadata, gets the "detected" sentence; one without
// metadata gets the key-accepted sentence. A timeout and a network error share one sentence. An
// unsupported error passes its own text through. A server error's text is replaced by a fixed
// sentence. A missing credential gives the same sentence as kKeyMissing in the page checks.
INSTANTIATE_TEST_SUITE_P(Outcomes, SentenceTest,
    ::testing::Values(SentenceCase { "withMetadata",
                          { .kind = ConnectionTest::Outcome::Kind::connected,
                              .metadata = ProviderConnectionMetadata {},
                              .error = {} },
                          QStringLiteral("Connected — provider metadata and rate limits detected.") },
        SentenceCase { "withoutMetadata",
            { .kind = ConnectionTest::Outcome::Kind::connected, .metadata = {}, .error = {} },
            QStringLiteral("Connected — official endpoint accepted the key.") },
        SentenceCase { "timedOut", { .kind = ConnectionTest::Outcome::Kind::timedOut, .metadata = {}, .error = {} },
            QStringLiteral("We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup.") },
        SentenceCase { "network",
            failed(std::make_exception_ptr(NetworkError(QNetworkReply::ConnectionRefusedError, "refused"))),
            QStringLiteral("We couldn’t reach OpenAI in 12 seconds. Try again or choose manual setup.") },
        SentenceCase { "unsupported",
            failed(std::make_exception_ptr(UsageProviderError::unsupported(QStringLiteral("Not in this build.")))),
            QStringLiteral("Not in this build.") },
        SentenceCase { "server",
            failed(std::make_exception_ptr(UsageProviderError::server(QStringLiteral("OpenAI returned HTTP 503.")))),
            QStringLiteral("OpenAI is unavailable right now. Try again later or choose manual setup.") },
        SentenceCase { "missingCredential", failed(std::make_exception_ptr(UsageProviderError::missingCredential())),
            QStringLiteral("Paste the organization admin key, or choose manual setup.") },
        SentenceCase { "unauthorized", failed(std::make_exception_ptr(UsageProviderError::unauthorized())),
            QStringLiteral("This key was rejected. OpenAI usage needs an organization admin key.") },
        SentenceCase { "rateLimited", failed(std::make_exception_ptr(UsageProviderError::rateLimited())),
            QStringLiteral("OpenAI asked us to wait. Try again later or choose manual setup.") },
        SentenceCase { "malformed", failed(std::make_exception_ptr(UsageProviderError::malformedResponse())),
            QStringLiteral("OpenAI returned an unexpected response. Try again or choose manual setup.") }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OnboardingPageTest, PagesHaveTheirNumbersAndLabels)
{
    const std::vector<std::pair<OnboardingPage, QString>> pages { { OnboardingPage::welcome, "Welcome" },
        { OnboardingPage::provider, "Choose provider" }, { OnboardingPage::name, "Name account" },
        { OnboardingPage::connection, "Choose updates" }, { OnboardingPage::ready, "Ready" } };
    // The pages are numbered 0 to 4 in this order. pageFromRaw maps each number back to its page.
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pageNumber(pages[i].first), static_cast<int>(i));
        EXPECT_EQ(pageLabel(pages[i].first), pages[i].second);
        EXPECT_EQ(pageFromRaw(static_cast<qint64>(i)), pages[i].first);
    }
    // A raw value just outside the range, either -1 or 5, gives no page.
    EXPECT_EQ(pageFromRaw(-1), std::nullopt);
    EXPECT_EQ(pageFromRaw(5), std::nullopt);
}

} // namespace
} // namespace tallyvane::test
