#pragma once

#include "platform/KeychainError.h"
#include "platform/SecretBackend.h"

#include <QByteArray>
#include <QHash>

#include <cstdint>

namespace tallyvane {

// A secret store that lives only in memory, for tests: it keeps bytes like the real one, and can be told to
// fail its saves and its reads.
class InMemorySecretBackend final : public SecretBackend {
public:
    void save(const QString &secret, const QString &account) override;
    std::optional<QString> read(const QString &account) override;
    void remove(const QString &account) override;

    // Makes every later save throw KeychainError with this status (and cause), until called with nothing.
    void failSaves(std::optional<std::int32_t> status, KeychainError::Cause cause = KeychainError::Cause::failed);
    // Makes every later read throw KeychainError with this status (and cause), as a locked or unreachable service
    // does, until called with nothing.
    void failReads(std::optional<std::int32_t> status, KeychainError::Cause cause = KeychainError::Cause::failed);
    // Puts bytes in place as they are, e.g. bytes that are not UTF-8.
    void setRawItem(const QString &account, const QByteArray &bytes);
    bool contains(const QString &account) const;
    qsizetype itemCount() const;

private:
    QHash<QString, QByteArray> m_items;
    std::optional<std::int32_t> m_failureStatus;
    KeychainError::Cause m_failureCause = KeychainError::Cause::failed;
    std::optional<std::int32_t> m_readFailureStatus;
    KeychainError::Cause m_readFailureCause = KeychainError::Cause::failed;
};

} // namespace tallyvane
