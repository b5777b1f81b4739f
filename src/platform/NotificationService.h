#pragma once

#include "platform/NotificationRequest.h"

#include <memory>

namespace tallyvane {

class Notifier;
class ProviderAccount;

// The urgent-usage notice. It decides nothing and remembers nothing: callers choose when to ask and when to post.
// It forwards to the installed notifier; with none installed nothing is shown. Main thread only.
class NotificationService {
public:
    NotificationService() = delete;

    static inline const QString kUrgentIdentifierPrefix = QStringLiteral("usage-urgent-");

    // Installs the notifier and answers the one it replaces, so tests can put it back.
    static std::shared_ptr<Notifier> installNotifier(std::shared_ptr<Notifier> notifier);
    static std::shared_ptr<Notifier> notifier();

    static void requestAuthorization();
    static void postUrgent(const ProviderAccount &account);
    static NotificationRequest makeUrgentRequest(const ProviderAccount &account);
};

} // namespace tallyvane
