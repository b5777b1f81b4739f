#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tallyvane {

// A response body that does not decode as the record the request expects (not JSON, a required key missing or null,
// a value of the wrong type). Distinct from UsageProviderError::malformedResponse, which means "not HTTP at all".
class ResponseDecodingError : public std::exception {
public:
    explicit ResponseDecodingError(const QString &description);

    QString errorDescription() const { return m_description; }
    const char *what() const noexcept override;

private:
    QString m_description;
    QByteArray m_what;
};

} // namespace tallyvane
