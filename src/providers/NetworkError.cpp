/*
 * Keeps a reply's error code and description; what() returns the description's UTF-8 bytes, held
 * in the object so the pointer stays valid.
 */
#include "providers/NetworkError.h"

namespace tallyvane {

NetworkError::NetworkError(QNetworkReply::NetworkError code, const QString &description)
    : m_code(code)
    , m_description(description)
    , m_what(description.toUtf8())
{
}

const char *NetworkError::what() const noexcept
{
    return m_what.constData();
}

} // namespace tallyvane
