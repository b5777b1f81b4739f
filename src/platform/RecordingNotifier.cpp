/*
 * Records each posted request in order and counts authorization requests without showing anything;
 * clear() resets both.
 */
#include "platform/RecordingNotifier.h"

namespace tallyvane {

void RecordingNotifier::requestAuthorization()
{
    ++m_authorizationRequests;
}

void RecordingNotifier::post(const NotificationRequest &request)
{
    m_posted.push_back(request);
}

void RecordingNotifier::clear()
{
    m_posted.clear();
    m_authorizationRequests = 0;
}

} // namespace tallyvane
