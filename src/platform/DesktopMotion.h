#pragma once

#include <QDBusConnection>

namespace tallyvane {

// Whether the desktop asks applications for less motion: the desktop settings portal's
// org.gnome.desktop.interface "enable-animations" turned off. No bus, no portal or no such setting means no.
class DesktopMotion {
public:
    DesktopMotion() = delete;

    // How long the start-up question may hold up the window.
    static constexpr int kTimeoutMilliseconds = 300;

    static bool prefersReducedMotion(const QDBusConnection &connection = QDBusConnection::sessionBus());
};

} // namespace tallyvane
