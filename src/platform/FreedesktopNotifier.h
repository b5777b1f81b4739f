#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <optional>

namespace tallyvane {

// Posts to the desktop's notification server (org.freedesktop.Notifications) on the session bus. The server
// numbers notices itself, so the id it answers is kept per request identifier and passed back as replaces_id:
// a repeat then replaces the earlier notice. Calls are asynchronous; without a bus nothing is posted.
class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    explicit FreedesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // The desktop asks nobody for permission; there is nothing to wait for.
    void requestAuthorization() override;
    void post(const NotificationRequest &request) override;

    // The id the server gave the last notice with this identifier, once its answer has arrived.
    std::optional<uint> serverId(const QString &identifier) const;

    // The body is read as markup by most servers, so text of our own or the user's is escaped.
    static QString escapedBody(const QString &text);

private:
    QDBusConnection m_connection;
    QHash<QString, uint> m_serverIds;
};

} // namespace tallyvane
