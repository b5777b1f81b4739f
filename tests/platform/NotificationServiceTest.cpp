/*
 * Checks what NotificationService::makeUrgentRequest builds for an account that reached a tracked
 * usage limit. The body is the account's display name followed by a fixed sentence, and the
 * request carries a fixed title and asks for the default sound. Its identifier is derived from the
 * account and not from its label. A last test checks that RecordingNotifier::clear drops both the
 * recorded posts and the authorization-request count. Accounts are made with only a provider and a
 * label.
 */
#include "platform/NotificationService.h"
#include "platform/RecordingNotifier.h"
#include "store/ProviderAccount.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tallyvane {
namespace {

// The title every urgent request carries, whatever the account.
const QString kTitle = QStringLiteral("AI subscription needs attention");
// Starts with a space so it joins the display name directly, as in "Claude · Personal is at…".
const QString kSentence = QStringLiteral(" is at or above a tracked usage limit.");

// Sets only provider and label; other fields keep the Parameters defaults, and each call makes a
// separate account.
std::shared_ptr<ProviderAccount> makeAccount(AIProvider provider, const QString &label)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = provider;
    parameters.label = label;
    return ProviderAccount::create(parameters);
}

// Passes secretReference as the account key and displayName as the text for the body.
NotificationRequest urgentRequest(const ProviderAccount &account)
{
    return NotificationService::makeUrgentRequest(account.secretReference(), account.displayName());
}

// name labels the test instance; expectedBody is the exact text the body must equal.
struct BodyCase {
    const char *name;
    AIProvider provider;
    QString label;
    QString expectedBody;

    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const BodyCase &value, std::ostream *out) { *out << value.name; }
};

class UrgentRequestBodyTest : public ::testing::TestWithParam<BodyCase> { };

TEST_P(UrgentRequestBodyTest, BodyIsTheDisplayNameFollowedByTheSentence)
{
    const auto account = makeAccount(GetParam().provider, GetParam().label);

    const NotificationRequest request = urgentRequest(*account);

    EXPECT_EQ(request.body, GetParam().expectedBody);
    EXPECT_EQ(request.title, kTitle);
    EXPECT_TRUE(request.withDefaultSound);
}

// A blank label of spaces and a tab falls back to the provider name, while a label with
// surrounding spaces is used untrimmed.
INSTANTIATE_TEST_SUITE_P(Labels, UrgentRequestBodyTest,
    ::testing::Values(BodyCase { "label", AIProvider::anthropic, QStringLiteral("Claude · Personal"),
                          QStringLiteral("Claude · Personal is at or above a tracked usage limit.") },
        BodyCase { "blankLabelUsesProviderName", AIProvider::anthropic, QStringLiteral("  \t "),
            QStringLiteral("Anthropic / Claude") + kSentence },
        BodyCase { "surroundingSpacesKept", AIProvider::openAI, QStringLiteral(" Work "),
            QStringLiteral(" Work ") + kSentence },
        // The request holds plain text; only the desktop notifier decides how to escape it.
        BodyCase { "markupLikeLabelUntouched", AIProvider::xAI, QStringLiteral("<b>Ops & Co</b>"),
            QStringLiteral("<b>Ops & Co</b>") + kSentence }),
    [](const ::testing::TestParamInfo<BodyCase> &info) { return std::string(info.param.name); });

TEST(UrgentRequestIdentifierTest, IsStablePerAccountAndDistinctAcrossAccounts)
{
    const auto account = makeAccount(AIProvider::openAI, QStringLiteral("Work"));
    // Same provider and label as account, so a differing identifier can only come from the account
    // itself.
    const auto other = makeAccount(AIProvider::openAI, QStringLiteral("Work"));

    const QString identifier = urgentRequest(*account).identifier;

    // The identifier is the fixed prefix plus the account id, uppercased and without braces.
    EXPECT_EQ(identifier, QStringLiteral("usage-urgent-") + account->id().toString(QUuid::WithoutBraces).toUpper());
    // secretReference is that same uppercased id, so both derivations must agree.
    EXPECT_EQ(identifier, QStringLiteral("usage-urgent-") + account->secretReference());
    // A second request for the same account yields the same identifier.
    EXPECT_EQ(urgentRequest(*account).identifier, identifier);
    EXPECT_NE(urgentRequest(*other).identifier, identifier);
}

TEST(RecordingNotifierTest, ClearForgetsEverything)
{
    RecordingNotifier recorder;
    recorder.requestAuthorization();
    // Designated initializers; the fields not named keep their defaults.
    recorder.post({ .identifier = QStringLiteral("id"), .title = kTitle, .body = QStringLiteral("body") });

    recorder.clear();

    // clear resets both what was posted and the count of authorization requests.
    EXPECT_TRUE(recorder.posted().empty());
    EXPECT_EQ(recorder.authorizationRequests(), 0);
}

} // namespace
} // namespace tallyvane
