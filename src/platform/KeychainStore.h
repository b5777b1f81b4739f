#pragma once

#include "domain/AppIdentity.h"

#include <QString>

#include <memory>
#include <optional>

namespace tallyvane {

class SecretBackend;

// The secret store every caller uses, one item per account filed under its secretReference. It forwards to the
// backend the application installs; with none installed nothing can be saved (never a plaintext fallback).
// Main thread only.
class KeychainStore {
public:
    KeychainStore() = delete;

    // The fixed name every item is filed under, the same for every account and every run: the app's id.
    static constexpr const char *kService = AppIdentity::kId;

    // Installs the backend and answers the one it replaces, so tests can put it back.
    static std::shared_ptr<SecretBackend> installBackend(std::shared_ptr<SecretBackend> backend);
    static std::shared_ptr<SecretBackend> backend();

    // Throws KeychainError when the secret could not be stored.
    static void save(const QString &secret, const QString &account);
    // The stored secret exactly as saved, or nothing when it cannot be read for any reason.
    static std::optional<QString> read(const QString &account);
    // The stored secret exactly as saved, or nothing when none is stored; throws KeychainError when one may be
    // stored but cannot be read (no backend, the service failed, the item is not text), so that is never taken
    // for none.
    static std::optional<QString> lookUp(const QString &account);
    static void remove(const QString &account);
};

} // namespace tallyvane
