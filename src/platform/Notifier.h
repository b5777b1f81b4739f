#pragma once

#include "platform/NotificationRequest.h"

namespace tallyvane {

// Delivers notifications to the desktop. Neither call blocks or reports an outcome: a notice the desktop does not
// show is simply not shown.
class Notifier {
public:
    virtual ~Notifier() = default;

    virtual void requestAuthorization() = 0;
    virtual void post(const NotificationRequest &request) = 0;

protected:
    Notifier() = default;
    Notifier(const Notifier &) = default;
    Notifier &operator=(const Notifier &) = default;
};

} // namespace tallyvane
