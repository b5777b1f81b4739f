#pragma once

#include "platform/NotificationRequest.h"

#include <QString>

namespace tallyvane {

// The urgent-usage notice. It decides nothing and remembers nothing: callers choose when to post it, through the
// notifier they were given.
class NotificationService {
public:
    NotificationService() = delete;

    static inline const QString kUrgentIdentifierPrefix = QStringLiteral("usage-urgent-");

    // The notice for one account, from its secret reference (which keys the notice, so a repeat replaces it) and
    // the name it is shown under.
    static NotificationRequest makeUrgentRequest(const QString &secretReference, const QString &displayName);
};

} // namespace tallyvane
