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

const char *KeychainError::what() const noexcept
{
    return kDescription;
}

} // namespace tallyvane
