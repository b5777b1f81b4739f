#pragma once

#include <QString>

#include <optional>

namespace tallyvane {

// Where secrets are kept: one item per account name, holding the secret's UTF-8 bytes. Only saving reports
// failure; a read that cannot answer gives nothing, and removing passes silently.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;

    // Stores the secret under the account name, replacing any item already there; throws KeychainError.
    virtual void save(const QString &secret, const QString &account) = 0;
    virtual std::optional<QString> read(const QString &account) = 0;
    virtual void remove(const QString &account) = 0;

protected:
    SecretBackend() = default;
    SecretBackend(const SecretBackend &) = default;
    SecretBackend &operator=(const SecretBackend &) = default;
};

} // namespace tallyvane
