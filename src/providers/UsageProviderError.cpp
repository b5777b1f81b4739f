/*
 * Builds each kind of provider error with the sentence the user sees, and keeps that sentence's
 * UTF-8 bytes for what(). Fixed kinds carry fixed sentences, while unsupported and server take the
 * caller's sentence and unreadableCredential takes one from the keychain error. HTTP statuses map
 * onto kinds, and each kind maps onto the sync status an account takes.
 */
#include "providers/UsageProviderError.h"

#include "platform/KeychainError.h"

#include <algorithm>
#include <iterator>

namespace tallyvane {

namespace {

// The causes an unreadable-key sentence can come from; isUnreadableCredentialSentence rebuilds the
// sentence for each cause and compares.
constexpr KeychainError::Cause kKeychainCauses[]
    = { KeychainError::Cause::failed, KeychainError::Cause::noSecretService };

} // namespace

UsageProviderError::UsageProviderError(Kind kind, const QString &sentence)
    : m_kind(kind)
    , m_sentence(sentence)
    , m_what(sentence.toUtf8())
{
}

UsageProviderError UsageProviderError::unsupported(const QString &sentence)
{
    return UsageProviderError(Kind::unsupported, sentence);
}

UsageProviderError UsageProviderError::server(const QString &sentence)
{
    return UsageProviderError(Kind::server, sentence);
}

UsageProviderError UsageProviderError::missingCredential()
{
    return UsageProviderError(Kind::missingCredential, QStringLiteral("No credential is stored for this account."));
}

UsageProviderError UsageProviderError::unauthorized()
{
    return UsageProviderError(Kind::unauthorized, QStringLiteral("The provider rejected this credential."));
}

UsageProviderError UsageProviderError::rateLimited()
{
    return UsageProviderError(Kind::rateLimited, QStringLiteral("The provider asked the app to try again later."));
}

UsageProviderError UsageProviderError::malformedResponse()
{
    return UsageProviderError(
        Kind::malformedResponse, QStringLiteral("The provider returned data the app could not read."));
}

UsageProviderError UsageProviderError::unreadableCredential(const KeychainError &error)
{
    // The sentence comes from the keychain error itself, which tells the user to refresh again.
    return UsageProviderError(Kind::unreadableCredential, error.unreadableKeyMessage(QStringLiteral("refresh again")));
}

bool UsageProviderError::isUnreadableCredentialSentence(const QString &message)
{
    return std::any_of(std::begin(kKeychainCauses), std::end(kKeychainCauses), [&message](KeychainError::Cause cause) {
        // A message matches only when it equals exactly the sentence one of these causes would
        // give.
        return message == unreadableCredential(KeychainError(0, cause)).errorDescription();
    });
}

std::optional<UsageProviderError> UsageProviderError::fromHTTPStatus(int status)
{
    // 401 and 403 both become unauthorized.
    if (status == 401 || status == 403)
        return unauthorized();
    if (status == 429)
        return rateLimited();
    // Any status from 500 to 599 gives a server error that names it: 503 gives "Provider server
    // error (503).", while 404 falls through to nullopt.
    if (status >= 500 && status <= 599)
        return server(QStringLiteral("Provider server error (%1).").arg(status));
    return std::nullopt;
}

QString UsageProviderError::errorDescription() const
{
    return m_sentence;
}

const char *UsageProviderError::what() const noexcept
{
    return m_what.constData();
}

bool UsageProviderError::operator==(const UsageProviderError &other) const
{
    // The fixed sentences follow from the case, so comparing them too changes nothing for those.
    return m_kind == other.m_kind && m_sentence == other.m_sentence;
}

SyncStatus UsageProviderError::syncStatus() const
{
    switch (m_kind) {
    case Kind::unsupported:
        return SyncStatus::unsupported;
    case Kind::server:
    case Kind::malformedResponse:
        return SyncStatus::offline;
    case Kind::missingCredential:
    case Kind::unauthorized:
        return SyncStatus::unauthorized;
    case Kind::rateLimited:
        return SyncStatus::rateLimited;
    case Kind::unreadableCredential:
        // Nothing is wrong with the account or the provider: the user has to mend the desktop's keyring.
        return SyncStatus::needsAttention;
    }
    // Reached only if m_kind holds a value outside the enumerators, since the switch covers each
    // one.
    return SyncStatus::offline;
}

} // namespace tallyvane
