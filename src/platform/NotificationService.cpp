#include "platform/NotificationService.h"

#include "platform/InstalledService.h"
#include "platform/Notifier.h"
#include "store/ProviderAccount.h"

namespace tallyvane {

std::shared_ptr<Notifier> NotificationService::installNotifier(std::shared_ptr<Notifier> notifier)
{
    return InstalledService<Notifier>::install(std::move(notifier));
}

std::shared_ptr<Notifier> NotificationService::notifier()
{
    return InstalledService<Notifier>::current();
}

void NotificationService::requestAuthorization()
{
    if (const auto current = notifier())
        current->requestAuthorization();
}

void NotificationService::postUrgent(const ProviderAccount &account)
{
    if (const auto current = notifier())
        current->post(makeUrgentRequest(account));
}

NotificationRequest NotificationService::makeUrgentRequest(const ProviderAccount &account)
{
    return NotificationRequest {
        .identifier = kUrgentIdentifierPrefix + account.secretReference(),
        .title = QStringLiteral("AI subscription needs attention"),
        .body = account.displayName() + QStringLiteral(" is at or above a tracked usage limit."),
        .withDefaultSound = true,
    };
}

} // namespace tallyvane
