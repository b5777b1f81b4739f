#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace tallyvane {

// A request that got no usable answer: no connection, a timeout, a dropped connection, a TLS failure.
// Kept apart from UsageProviderError so the refresh can tell a transport failure from what the provider said.
class NetworkError : public std::exception {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &description);

    QNetworkReply::NetworkError code() const { return m_code; }
    QString errorDescription() const { return m_description; }
    const char *what() const noexcept override;

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};

} // namespace tallyvane
