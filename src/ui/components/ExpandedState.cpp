#include "ui/components/ExpandedState.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QWidget>

namespace tallyvane::ExpandedState {

namespace {

// The name Qt's bridge gives its connection to the accessibility bus, and how it names objects there: each by its
// accessible's id, the application by its root.
const QString kBridgeConnection = QStringLiteral("a11y");
const QString kObjectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

void sendOverAccessibilityBus(QWidget *widget, bool expanded)
{
    // There is no such connection while nothing reads the screen, nor away from the Linux desktop.
    QDBusConnection bus(kBridgeConnection);
    if (!bus.isConnected())
        return;
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget);
    if (!read)
        return;
    const QString path = kObjectPathPrefix + QString::number(QAccessible::uniqueId(read));
    // Laid out as the bridge lays out its own state changes: the state, its new value, an unused detail and datum,
    // and the application that sends it.
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(kRootPath);
    application.endStructure();
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal << QStringLiteral("expanded") << int(expanded) << 0 << QVariant::fromValue(QDBusVariant(0))
           << QVariant::fromValue(application);
    bus.send(signal);
}

} // namespace

void announce(QWidget *widget, bool expanded)
{
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
    sendOverAccessibilityBus(widget, expanded);
}

} // namespace tallyvane::ExpandedState
