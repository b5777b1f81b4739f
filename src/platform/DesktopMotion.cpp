/*
 * Asks the desktop settings portal, synchronously and with a short timeout, for GNOME's
 * enable-animations setting. It reports reduced motion only when the answer unwraps to a boolean
 * false; every failure path answers false.
 */
#include "platform/DesktopMotion.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace tallyvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value)
{
    // Strips as many QDBusVariant layers as there are and stops at the first value that is not
    // one.
    while (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

bool DesktopMotion::prefersReducedMotion(const QDBusConnection &connection)
{
    if (!connection.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // Blocks the caller for up to kTimeoutMilliseconds; an error or a timeout comes back as a
    // non-reply type and yields false.
    const QDBusMessage reply = connection.call(call, QDBus::Block, kTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant value = unwrapped(reply.arguments().constFirst());
    // Any other type, such as an integer or a string, counts as no preference.
    return value.metaType() == QMetaType::fromType<bool>() && !value.toBool();
}

} // namespace tallyvane
