/*
 * Holds secrets as UTF-8 bytes in a hash keyed by account and throws KeychainError on demand. Save
 * failures and read failures are switched separately and last until cleared; remove never fails.
 */
#include "platform/InMemorySecretBackend.h"

#include "platform/KeychainError.h"
#include "platform/Utf8Text.h"

namespace tallyvane {

void InMemorySecretBackend::save(const QString &secret, const QString &account)
{
    if (m_failureStatus)
        throw KeychainError(*m_failureStatus, m_failureCause);
    // Inserting replaces any earlier item for the same account.
    m_items.insert(account, secret.toUtf8());
}

std::optional<QString> InMemorySecretBackend::read(const QString &account)
{
    // A read failure is thrown even for an account with no item.
    if (m_readFailureStatus)
        throw KeychainError(*m_readFailureStatus, m_readFailureCause);
    const auto item = m_items.constFind(account);
    if (item == m_items.cend())
        return std::nullopt;
    // When decodeUtf8Exactly gives nothing, as for bytes placed by setRawItem, the read throws
    // kNotTextStatus rather than reporting no item.
    std::optional<QString> text = decodeUtf8Exactly(*item);
    if (!text)
        throw KeychainError(kNotTextStatus);
    return text;
}

void InMemorySecretBackend::remove(const QString &account)
{
    m_items.remove(account);
}

void InMemorySecretBackend::failSaves(std::optional<std::int32_t> status, KeychainError::Cause cause)
{
    // Passing nothing clears the failure; the cause is stored either way but is used only while a
    // status is set.
    m_failureStatus = status;
    m_failureCause = cause;
}

void InMemorySecretBackend::failReads(std::optional<std::int32_t> status, KeychainError::Cause cause)
{
    m_readFailureStatus = status;
    m_readFailureCause = cause;
}

void InMemorySecretBackend::setRawItem(const QString &account, const QByteArray &bytes)
{
    m_items.insert(account, bytes);
}

bool InMemorySecretBackend::contains(const QString &account) const
{
    return m_items.contains(account);
}

qsizetype InMemorySecretBackend::itemCount() const
{
    return m_items.size();
}

} // namespace tallyvane
