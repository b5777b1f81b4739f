/*
 * Routes every secret operation to the backend installed through InstalledService, fetched again
 * on each call so a new installBackend takes effect at once. With no backend, save and lookUp
 * throw, read returns nothing, and remove does nothing.
 */
#include "platform/KeychainStore.h"

#include "platform/InstalledService.h"
#include "platform/KeychainError.h"
#include "platform/SecretBackend.h"

namespace tallyvane {

namespace {

// Answered when no backend is installed: there is nowhere safe to put the secret.
constexpr std::int32_t kNoBackendStatus = -1;

} // namespace

std::shared_ptr<SecretBackend> KeychainStore::installBackend(std::shared_ptr<SecretBackend> backend)
{
    return InstalledService<SecretBackend>::install(std::move(backend));
}

std::shared_ptr<SecretBackend> KeychainStore::backend()
{
    return InstalledService<SecretBackend>::current();
}

void KeychainStore::save(const QString &secret, const QString &account)
{
    // The local shared pointer keeps the backend alive for the whole call, even if it is replaced
    // during it.
    const auto current = backend();
    if (!current)
        throw KeychainError(kNoBackendStatus);
    current->save(secret, account);
}

std::optional<QString> KeychainStore::read(const QString &account)
{
    // read turns every KeychainError from lookUp into nothing; other exceptions pass through.
    try {
        return lookUp(account);
    } catch (const KeychainError &) {
        return std::nullopt;
    }
}

std::optional<QString> KeychainStore::lookUp(const QString &account)
{
    const auto current = backend();
    if (!current)
        throw KeychainError(kNoBackendStatus);
    return current->read(account);
}

void KeychainStore::remove(const QString &account)
{
    // Removing without a backend is silently a no-op, unlike save.
    if (const auto current = backend())
        current->remove(account);
}

} // namespace tallyvane
