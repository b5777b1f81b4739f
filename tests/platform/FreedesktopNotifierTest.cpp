/*
 * Drives FreedesktopNotifier against a fake notification server reached over the session bus, and
 * without any bus. The fixture puts the fake on its own connection and takes the well-known name,
 * waiting for other holders to hand it on. postAndWait posts one request and polls until the
 * server has recorded it and the notifier's serverId matches the id the server returned. The tests
 * check the fields of the urgent notice, replacement of a repeated notice under the same server
 * id, separate ids per account and the escaping of markup in the body. Standalone tests cover a
 * dead bus, the authorization call's timing and a table of escape cases.
 */
#include "platform/FreedesktopNotifier.h"
#include "platform/NotificationService.h"
#include "store/ProviderAccount.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>
#include <vector>

namespace tallyvane {
namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.Notifications");
const QString kObjectPath = QStringLiteral("/org/freedesktop/Notifications");
// Time allowed for one delivery and its reply; the longer name wait below is for other processes
// holding the name.
constexpr int kWaitMilliseconds = 5000;
// Other test processes on the same bus may hold the name for a moment; they hand it on when done.
constexpr int kNameWaitMilliseconds = 60000;

// One Notify call as the server saw it. The fields follow the Notify arguments in order, so
// aggregate initialization in Notify fills them positionally.
struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    // The id the fake returned for this call; postAndWait compares it with what the notifier
    // recorded.
    uint answeredId = 0;
};

// A notification server as the desktop runs one: it numbers notices itself and keeps the number on replacement.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Appended on the event loop that serves the server connection. The fixture reads it only
    // while qWaitFor spins events.
    std::vector<ReceivedNotification> received;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        // A fresh notice gets the next number and a replacement keeps its own. For example, the
        // first post gets 41 and moves the counter to 42, a repeat with replacesId 41 answers 41,
        // and another account's notice gets 42.
        const uint id = replacesId != 0 ? replacesId : m_nextId++;
        received.push_back({ appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id });
        return id;
    }

    // Advertises body markup, the case where the notifier's escaping of labels matters.
    QStringList GetCapabilities() { return { QStringLiteral("body"), QStringLiteral("body-markup") }; }

private:
    // Starts above zero so an answered id is never 0, which in Notify means "no replacement".
    uint m_nextId = 41;
};

// Only the provider and label are set; the rest of the account comes from ProviderAccount::create.
std::shared_ptr<ProviderAccount> makeAccount(const QString &label)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::anthropic;
    parameters.label = label;
    return ProviderAccount::create(parameters);
}

NotificationRequest urgentRequest(const ProviderAccount &account)
{
    // The request under test comes from the service's own factory, keyed by the account's secret
    // reference.
    return NotificationService::makeUrgentRequest(account.secretReference(), account.displayName());
}

// The server lives on its own connection, so the notifier's calls go out through the bus daemon like any other.
class FreedesktopNotifierBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
        // A private named connection, not the shared session connection, so the notifier's calls
        // really cross the bus daemon.
        m_serverConnection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
        ASSERT_TRUE(m_serverConnection.isConnected());
        ASSERT_TRUE(m_serverConnection.registerObject(kObjectPath, &m_server, QDBusConnection::ExportAllSlots));
        QDBusConnectionInterface *bus = m_serverConnection.interface();
        // QueueService with DontAllowReplacement waits in line behind any current owner and keeps
        // the name once it is given.
        ASSERT_TRUE(bus->registerService(kServiceName, QDBusConnectionInterface::QueueService,
                           QDBusConnectionInterface::DontAllowReplacement)
                        .isValid());
        // Registration only queues the request, so ownership is confirmed by comparing the name's
        // owner with this connection's unique name.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return bus->serviceOwner(kServiceName).value() == m_serverConnection.baseService(); },
                kNameWaitMilliseconds))
            << "another notification server keeps the name on this bus";
    }

    void TearDown() override
    {
        // A skip or a failed assertion in SetUp before connecting leaves the connection
        // unconnected, and there is then nothing to undo.
        if (!m_serverConnection.isConnected())
            return;
        m_serverConnection.unregisterService(kServiceName);
        m_serverConnection.unregisterObject(kObjectPath);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    // Posts and waits until the server has answered and the notifier has taken in the answer.
    const ReceivedNotification &postAndWait(const NotificationRequest &request)
    {
        // Recorded before posting so a new arrival is told apart from notices left by earlier
        // posts in the same test.
        const size_t before = m_server.received.size();
        m_notifier.post(request);
        const bool delivered = QTest::qWaitFor(
            [&] {
                // Both conditions are needed. On a repeat the notifier may already hold the same
                // id, so only the size shows that the server saw the new call. The id match shows
                // that the notifier has processed the reply.
                return m_server.received.size() > before
                    && m_notifier.serverId(request.identifier) == m_server.received.back().answeredId;
            },
            kWaitMilliseconds);
        EXPECT_TRUE(delivered) << "the fake server did not receive the notification";
        // Thrown instead of returning a stale back() or indexing an empty vector; gtest catches it
        // and fails the test.
        if (m_server.received.size() <= before)
            throw std::runtime_error("notification not delivered");
        return m_server.received.back();
    }

    const QString m_connectionName = QStringLiteral("tallyvane-fake-notification-server");
    // An empty-named handle that is not connected until SetUp replaces it, which is what
    // TearDown's check relies on.
    QDBusConnection m_serverConnection { QString() };
    FakeNotificationServer m_server;
    FreedesktopNotifier m_notifier;
};

TEST_F(FreedesktopNotifierBusTest, DeliversTheUrgentNoticeAndReplacesItOnRepeat)
{
    const auto account = makeAccount(QStringLiteral("Claude · Personal"));
    const NotificationRequest request = urgentRequest(*account);

    const ReceivedNotification first = postAndWait(request);

    EXPECT_EQ(first.appName, QStringLiteral("Tallyvane"));
    // The icon and the desktop entry the app installs, both named by its id, so the server shows the app's icon.
    EXPECT_EQ(first.appIcon, QStringLiteral("app.tallyvane.Tallyvane"));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.tallyvane.Tallyvane"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("AI subscription needs attention"));
    EXPECT_EQ(first.body, QStringLiteral("Claude · Personal is at or above a tracked usage limit."));
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(first.expireTimeout, -1);
    EXPECT_EQ(first.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_EQ(request.identifier, QStringLiteral("usage-urgent-") + account->secretReference());
    EXPECT_EQ(m_notifier.serverId(request.identifier), first.answeredId);

    const ReceivedNotification repeat = postAndWait(urgentRequest(*account));

    // The notifier must pass the id it was given back as replacesId, and the fake then answers the
    // same id.
    EXPECT_EQ(repeat.replacesId, first.answeredId);
    EXPECT_EQ(repeat.answeredId, first.answeredId);
    EXPECT_EQ(repeat.body, first.body);
    // Two posts mean two calls; replacement changes the shown notice, not the count of calls.
    EXPECT_EQ(m_server.received.size(), 2u);
}

TEST_F(FreedesktopNotifierBusTest, OtherAccountsGetTheirOwnNoticeWithTheLabelEscaped)
{
    const auto first = makeAccount(QStringLiteral("Claude · Personal"));
    // The label holds tags and an ampersand, to check escaping in the body text.
    const auto markup = makeAccount(QStringLiteral("<b>Ops & Co</b>"));
    const uint firstId = postAndWait(urgentRequest(*first)).answeredId;

    const ReceivedNotification other = postAndWait(urgentRequest(*markup));

    EXPECT_EQ(other.replacesId, 0u);
    EXPECT_NE(other.answeredId, firstId);
    // Each of <, > and & becomes an entity, so a server that renders markup shows the label as
    // typed.
    EXPECT_EQ(other.body, QStringLiteral("&lt;b&gt;Ops &amp; Co&lt;/b&gt; is at or above a tracked usage limit."));
    // Posting for a second account leaves the first account's recorded server id unchanged.
    EXPECT_EQ(m_notifier.serverId(urgentRequest(*first).identifier), firstId);
}

TEST(FreedesktopNotifierTest, WithoutABusNothingIsPostedAndNothingFails)
{
    const QString name = QStringLiteral("tallyvane-no-bus");
    // A path that cannot exist, so the connection fails and the notifier is built on a dead bus.
    const QDBusConnection noBus
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tallyvane-bus"), name);
    ASSERT_FALSE(noBus.isConnected());
    FreedesktopNotifier notifier(noBus);
    const auto account = makeAccount(QStringLiteral("Work"));
    const NotificationRequest request = urgentRequest(*account);

    EXPECT_NO_THROW(notifier.requestAuthorization());
    EXPECT_NO_THROW(notifier.post(request));
    // Lets any queued work run before checking that no server id was recorded.
    QTest::qWait(50);

    EXPECT_EQ(notifier.serverId(request.identifier), std::nullopt);
    QDBusConnection::disconnectFromBus(name);
}

TEST(FreedesktopNotifierTest, PermissionRequestReturnsAtOnce)
{
    FreedesktopNotifier notifier;
    QElapsedTimer timer;
    timer.start();

    notifier.requestAuthorization();

    // requestAuthorization must return within 100 ms, so it cannot wait on a slow or missing bus.
    EXPECT_LT(timer.elapsed(), 100);
}

// One row of the escape table; name becomes the test's suffix through the generator below.
struct EscapeCase {
    const char *name;
    QString text;
    QString expected;

    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const EscapeCase &value, std::ostream *out) { *out << value.name; }
};

class FreedesktopBodyEscapeTest : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(FreedesktopBodyEscapeTest, EscapesWhatMarkupWouldInterpret)
{
    EXPECT_EQ(FreedesktopNotifier::escapedBody(GetParam().text), GetParam().expected);
}

// ampersandOnce shows that an existing entity is not kept: "&amp;" becomes "&amp;amp;", so each &
// is escaped every time. The empty case expects an empty result.
INSTANTIATE_TEST_SUITE_P(Texts, FreedesktopBodyEscapeTest,
    ::testing::Values(EscapeCase { "plain", QStringLiteral("Claude · Personal"), QStringLiteral("Claude · Personal") },
        EscapeCase { "tags", QStringLiteral("<i>x</i>"), QStringLiteral("&lt;i&gt;x&lt;/i&gt;") },
        EscapeCase { "ampersandOnce", QStringLiteral("R&D &amp;"), QStringLiteral("R&amp;D &amp;amp;") },
        EscapeCase { "link", QStringLiteral("<a href=\"https://x\">y</a>"),
            QStringLiteral("&lt;a href=\"https://x\"&gt;y&lt;/a&gt;") },
        EscapeCase { "empty", QString(), QString() }),
    [](const ::testing::TestParamInfo<EscapeCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tallyvane

#include "FreedesktopNotifierTest.moc"
