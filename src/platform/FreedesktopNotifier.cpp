#include "platform/FreedesktopNotifier.h"

#include "domain/AppIdentity.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace tallyvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kApplicationName = QString::fromLatin1(AppIdentity::kName);
// The installed icon and desktop entry share the app's id: servers show that icon, and may group the notices
// under the entry or honour its settings.
const QString kApplicationIcon = QString::fromLatin1(AppIdentity::kId);
const QString kDesktopEntry = QString::fromLatin1(AppIdentity::kId);
// Servers play a sound only when a hint names one; this is the sound theme's name for a new message.
const QString kDefaultSoundName = QStringLiteral("message-new-instant");
// Lets the server apply its own display time.
constexpr int kServerDefaultTimeout = -1;

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
}

void FreedesktopNotifier::requestAuthorization()
{
}

void FreedesktopNotifier::post(const NotificationRequest &request)
{
    if (!m_connection.isConnected())
        return;

    QVariantMap hints { { QStringLiteral("desktop-entry"), kDesktopEntry } };
    if (request.withDefaultSound)
        hints.insert(QStringLiteral("sound-name"), kDefaultSoundName);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << kApplicationName << m_serverIds.value(request.identifier, 0u) << kApplicationIcon << request.title
         << escapedBody(request.body) << QStringList() << hints << kServerDefaultTimeout;

    // Asynchronous so a slow or missing server never holds up the window; the answer only feeds the next repeat.
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, identifier = request.identifier](QDBusPendingCallWatcher *finished) {
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isValid())
                m_serverIds.insert(identifier, reply.value());
            finished->deleteLater();
        });
}

std::optional<uint> FreedesktopNotifier::serverId(const QString &identifier) const
{
    const auto found = m_serverIds.constFind(identifier);
    if (found == m_serverIds.cend())
        return std::nullopt;
    return *found;
}

QString FreedesktopNotifier::escapedBody(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

} // namespace tallyvane
