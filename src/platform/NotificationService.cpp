/*
 * Builds the urgent-usage notice for one account, always with the default sound, from its secret
 * reference and display name.
 */
#include "platform/NotificationService.h"

namespace tallyvane {

NotificationRequest NotificationService::makeUrgentRequest(const QString &secretReference, const QString &displayName)
{
    // Reference "acct1" gives "usage-urgent-acct1", so a repeat for that account replaces its
    // notice.
    return NotificationRequest {
        .identifier = kUrgentIdentifierPrefix + secretReference,
        .title = QStringLiteral("AI subscription needs attention"),
        .body = displayName + QStringLiteral(" is at or above a tracked usage limit."),
        .withDefaultSound = true,
    };
}

} // namespace tallyvane
