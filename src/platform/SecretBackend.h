#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tallyvane {

// Where secrets are kept: one item per account name, holding the secret's UTF-8 bytes. Only saving reports
// failure; a read that cannot answer gives nothing, and removing passes silently.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;

    // Stores the secret under the account name, replacing any item already there; throws KeychainError.
    virtual void save(const QString &secret, const QString &account) = 0;
    // The stored secret exactly as saved; nothing when no item is stored. Throws KeychainError when an item may be
    // there but cannot be read: the service failed, or the item is not text.
    virtual std::optional<QString> read(const QString &account) = 0;
    virtual void remove(const QString &account) = 0;

protected:
    // The status of an item whose bytes are not UTF-8 text.
    static constexpr std::int32_t kNotTextStatus = -2;

    SecretBackend() = default;
    SecretBackend(const SecretBackend &) = default;
    SecretBackend &operator=(const SecretBackend &) = default;
};

} // namespace tallyvane
