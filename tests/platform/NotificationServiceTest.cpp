#include "platform/NotificationService.h"
#include "platform/RecordingNotifier.h"
#include "platform/ScopedInstallation.h"
#include "store/ProviderAccount.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tallyvane {
namespace {

const QString kTitle = QStringLiteral("AI subscription needs attention");
const QString kSentence = QStringLiteral(" is at or above a tracked usage limit.");

std::shared_ptr<ProviderAccount> makeAccount(AIProvider provider, const QString &label)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = provider;
    parameters.label = label;
    return ProviderAccount::create(parameters);
}

class NotificationServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingNotifier> m_recorder = std::make_shared<RecordingNotifier>();
    ScopedInstallation<Notifier> m_installation { m_recorder };
};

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

    const NotificationRequest request = NotificationService::makeUrgentRequest(*account);

    EXPECT_EQ(request.body, GetParam().expectedBody);
    EXPECT_EQ(request.title, kTitle);
    EXPECT_TRUE(request.withDefaultSound);
}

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
    const auto other = makeAccount(AIProvider::openAI, QStringLiteral("Work"));

    const QString identifier = NotificationService::makeUrgentRequest(*account).identifier;

    EXPECT_EQ(identifier, QStringLiteral("usage-urgent-") + account->id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(identifier, QStringLiteral("usage-urgent-") + account->secretReference());
    EXPECT_EQ(NotificationService::makeUrgentRequest(*account).identifier, identifier);
    EXPECT_NE(NotificationService::makeUrgentRequest(*other).identifier, identifier);
}

TEST_F(NotificationServiceTest, PostUrgentHandsTheRequestToTheNotifier)
{
    const auto account = makeAccount(AIProvider::gemini, QStringLiteral("Gemini · Research"));

    NotificationService::postUrgent(*account);
    NotificationService::postUrgent(*account);

    ASSERT_EQ(m_recorder->posted().size(), 2u);
    EXPECT_EQ(m_recorder->posted()[0], NotificationService::makeUrgentRequest(*account));
    EXPECT_EQ(m_recorder->posted()[1], m_recorder->posted()[0]);
    EXPECT_EQ(m_recorder->authorizationRequests(), 0);
}

TEST_F(NotificationServiceTest, EachPermissionRequestIsForwarded)
{
    NotificationService::requestAuthorization();
    NotificationService::requestAuthorization();

    EXPECT_EQ(m_recorder->authorizationRequests(), 2);
    EXPECT_TRUE(m_recorder->posted().empty());
}

TEST(NotificationServiceWithoutNotifierTest, DoesNothing)
{
    const ScopedInstallation<Notifier> none(nullptr);
    const auto account = makeAccount(AIProvider::openAI, QStringLiteral("Work"));

    EXPECT_NO_THROW(NotificationService::requestAuthorization());
    EXPECT_NO_THROW(NotificationService::postUrgent(*account));
    EXPECT_EQ(NotificationService::notifier(), nullptr);
}

TEST(NotificationServiceInstallTest, InstallAnswersTheReplacedNotifierAndScopesRestoreIt)
{
    const auto outer = std::make_shared<RecordingNotifier>();
    const auto inner = std::make_shared<RecordingNotifier>();
    const ScopedInstallation<Notifier> outerInstallation(outer);
    {
        const ScopedInstallation<Notifier> innerInstallation(inner);
        EXPECT_EQ(NotificationService::notifier(), inner);
        NotificationService::requestAuthorization();
    }

    EXPECT_EQ(NotificationService::notifier(), outer);
    EXPECT_EQ(inner->authorizationRequests(), 1);
    EXPECT_EQ(outer->authorizationRequests(), 0);
    EXPECT_EQ(NotificationService::installNotifier(inner), outer);
    EXPECT_EQ(NotificationService::installNotifier(outer), inner);
}

TEST(RecordingNotifierTest, ClearForgetsEverything)
{
    RecordingNotifier recorder;
    recorder.requestAuthorization();
    recorder.post({ .identifier = QStringLiteral("id"), .title = kTitle, .body = QStringLiteral("body") });

    recorder.clear();

    EXPECT_TRUE(recorder.posted().empty());
    EXPECT_EQ(recorder.authorizationRequests(), 0);
}

} // namespace
} // namespace tallyvane
