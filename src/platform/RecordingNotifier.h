#pragma once

#include "platform/Notifier.h"

#include <vector>

namespace tallyvane {

// Keeps what would have been shown, for tests of the code that decides when to notify.
class RecordingNotifier final : public Notifier {
public:
    void requestAuthorization() override;
    void post(const NotificationRequest &request) override;

    const std::vector<NotificationRequest> &posted() const { return m_posted; }
    int authorizationRequests() const { return m_authorizationRequests; }
    void clear();

private:
    std::vector<NotificationRequest> m_posted;
    int m_authorizationRequests = 0;
};

} // namespace tallyvane
