#pragma once

#include <QString>

#include <cstdint>
#include <exception>

namespace tallyvane {

// The one failure of the secret store. It carries the status the credential service answered, for diagnosis
// only, and whether the failure was that no credential service runs at all, which callers tell apart because the
// user can mend it. Neither the status nor the text ever holds the secret.
class KeychainError : public std::exception {
public:
    enum class Cause { failed, noSecretService };

    // What the user reads where a key could not be saved because no credential service runs.
    static inline const QString kNoSecretServiceMessage
        = QStringLiteral("The API key cannot be saved: no Secret Service (for example GNOME Keyring) is running on "
                         "this desktop, and the key is never written anywhere else. Start one, then try again.");

    explicit KeychainError(std::int32_t status, Cause cause = Cause::failed) noexcept;

    std::int32_t status() const noexcept { return m_status; }
    Cause cause() const noexcept { return m_cause; }
    QString errorDescription() const;
    // What the user reads where a stored key could not be given back: why, in the keyring's own words, then what to
    // do once it answers, `then` ("refresh again").
    QString unreadableKeyMessage(const QString &then) const;
    const char *what() const noexcept override;

private:
    std::int32_t m_status;
    Cause m_cause;
};

} // namespace tallyvane
