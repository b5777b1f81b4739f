#pragma once

#include <QString>

namespace tallyvane {

// One notification for immediate delivery. The identifier is stable per subject, so a repeat replaces the notice
// already on screen rather than stacking another; title and body are plain text.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    bool withDefaultSound = true;

    friend bool operator==(const NotificationRequest &, const NotificationRequest &) = default;
};

} // namespace tallyvane
