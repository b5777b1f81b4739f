// The desktop's reduced-motion wish, read from a settings portal that runs on its own thread and bus connection the
// way a real portal answers from its own process.
#include "platform/DesktopMotion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusVariant>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace tallyvane {
namespace {

// Only the test thread reads these; the portal thread also uses kObjectPath and kServiceName to
// register and to withdraw the name.
const QString kServiceName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr int kNameWaitMilliseconds = 60000;

// The portal's Read answers one key only. A wrong group or key, or answer below zero, gets a
// NotFound error through QDBusContext, and the empty return value only satisfies the slot's
// signature.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // Atomic because the test thread sets it while the portal thread reads it inside Read.
    std::atomic<int> answer { 1 }; // 1 animations on, 0 off, -1 no such setting

public Q_SLOTS:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != QStringLiteral("org.gnome.desktop.interface") || key != QStringLiteral("enable-animations")
            || answer < 0) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        // Older portals wrap the value twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(answer == 1)));
    }
};

class PortalThread : public QThread {
public:
    // The portal and its connection are made on this thread, so incoming Read calls are served by
    // this thread's event loop and not the test's.
    void run() override
    {
        FakeSettingsPortal portal;
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        connection.registerObject(kObjectPath, &portal, QDBusConnection::ExportAllSlots);
        connection.interface()->registerService(
            kServiceName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
        // Published only after the object and name are registered. It is cleared once exec
        // returns, before the portal on the stack is destroyed.
        m_portal = &portal;
        exec();
        m_portal = nullptr;
        connection.unregisterService(kServiceName);
        QDBusConnection::disconnectFromBus(kConnection);
    }

    FakeSettingsPortal *portal() const { return m_portal; }

    // A named connection of its own, separate from the shared session connection the code under
    // test uses, so calls really pass through the bus daemon.
    static inline const QString kConnection = QStringLiteral("tallyvane-fake-settings-portal");

private:
    std::atomic<FakeSettingsPortal *> m_portal { nullptr };
};

TEST(DesktopMotionTest, FollowsThePortalsAnimationSetting)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
    PortalThread thread;
    thread.start();
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // QueueService may leave the name with an earlier owner, so the test waits until the name is
    // taken, up to a minute, and not just for the pointer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return thread.portal() && bus->isServiceRegistered(kServiceName).value(); }, kNameWaitMilliseconds));

    // Each answer is set before the read that should see it. Case -1 checks that a missing setting
    // counts as no wish.
    thread.portal()->answer = 1;
    EXPECT_FALSE(DesktopMotion::prefersReducedMotion());
    thread.portal()->answer = 0;
    EXPECT_TRUE(DesktopMotion::prefersReducedMotion());
    thread.portal()->answer = -1;
    EXPECT_FALSE(DesktopMotion::prefersReducedMotion());

    // quit ends exec; run then withdraws the name and disconnects. wait keeps the thread object
    // alive until that is done.
    thread.quit();
    thread.wait();
}

TEST(DesktopMotionTest, NoBusMeansNoWish)
{
    // A connection looked up by a name that was never opened is not connected; the test expects no
    // wish.
    EXPECT_FALSE(DesktopMotion::prefersReducedMotion(QDBusConnection(QStringLiteral("tallyvane-not-connected"))));
}

} // namespace
} // namespace tallyvane

#include "DesktopMotionTest.moc"
