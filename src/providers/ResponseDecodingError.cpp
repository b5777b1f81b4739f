/*
 * Keeps the description both as a QString for display and as UTF-8 bytes that what() returns.
 */
#include "providers/ResponseDecodingError.h"

namespace tallyvane {

ResponseDecodingError::ResponseDecodingError(const QString &description)
    : m_description(description)
    , m_what(description.toUtf8())
{
}

const char *ResponseDecodingError::what() const noexcept
{
    return m_what.constData();
}

} // namespace tallyvane
