/*
 * Implements the secret-store failure: the status and cause are kept as given, and both
 * description texts are one fixed sentence. unreadableKeyMessage picks one of two user messages by
 * cause and ends it with the caller's next step.
 */
#include "platform/KeychainError.h"

namespace tallyvane {

namespace {
constexpr const char *kDescription = "The system keychain operation failed.";
}

KeychainError::KeychainError(std::int32_t status, Cause cause) noexcept
    : m_status(status)
    , m_cause(cause)
{
}

QString KeychainError::errorDescription() const
{
    return QString::fromUtf8(kDescription);
}

QString KeychainError::unreadableKeyMessage(const QString &then) const
{
    // For example, a then of "refresh again" ends the message with "Start one, then refresh
    // again."
    if (m_cause == Cause::noSecretService)
        return QStringLiteral("The API key could not be read: no Secret Service (for example GNOME Keyring) is running "
                              "on this desktop. Start one, then %1.")
            .arg(then);
    return QStringLiteral("The API key could not be read from the desktop's Secret Service (for example GNOME "
                          "Keyring); it may be locked or not answering. Unlock it, then %1.")
        .arg(then);
}

const char *KeychainError::what() const noexcept
{
    // Returns a static literal, so the pointer stays valid after the exception is gone.
    return kDescription;
}

} // namespace tallyvane
