#pragma once

#include "domain/SyncStatus.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace tallyvane {

class KeychainError;

// The one error vocabulary of the providers, each case with the sentence the user sees.
class UsageProviderError : public std::exception {
public:
    enum class Kind {
        unsupported,
        server,
        missingCredential,
        unauthorized,
        rateLimited,
        malformedResponse,
        unreadableCredential,
    };

    static UsageProviderError unsupported(const QString &sentence);
    static UsageProviderError server(const QString &sentence);
    static UsageProviderError missingCredential();
    static UsageProviderError unauthorized();
    static UsageProviderError rateLimited();
    // Only for an answer that is not an HTTP response; a body that does not decode has its own error.
    static UsageProviderError malformedResponse();
    // The key may be stored but the desktop's secret store could not give it back (`error`: no Secret Service runs,
    // or the one that runs did not answer); never taken for no key.
    static UsageProviderError unreadableCredential(const KeychainError &error);
    // Whether a stored sync message is one an unreadable key left.
    static bool isUnreadableCredentialSentence(const QString &message);

    // 401/403 unauthorized, 429 rate limited, 5xx a server error; any other status is left to the caller.
    static std::optional<UsageProviderError> fromHTTPStatus(int status);

    Kind kind() const { return m_kind; }
    // Never empty: every case has its sentence.
    QString errorDescription() const;
    const char *what() const noexcept override;
    // The status an account takes when its refresh ends with this error.
    SyncStatus syncStatus() const;

    // Same case, and for the two cases that carry a sentence, the same sentence.
    bool operator==(const UsageProviderError &other) const;

private:
    UsageProviderError(Kind kind, const QString &sentence);

    Kind m_kind;
    QString m_sentence;
    QByteArray m_what;
};

} // namespace tallyvane
