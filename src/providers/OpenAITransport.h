#pragma once

#include "providers/HeaderValues.h"
#include "providers/ProviderContext.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace tallyvane {

// The one request form of the OpenAI connector: an authorized GET, and the test every answer goes through.
class OpenAITransport {
public:
    struct Response {
        std::optional<int> status; // absent when the answer was not an HTTP response
        QByteArray body;
        HeaderValues headers;
    };

    OpenAITransport(QString apiKey, ProviderContext context);

    // GET with "Authorization: Bearer <key>", "Accept: application/json" and "User-Agent: Tallyvane/<version>", the
    // context's transfer timeout, and redirects left unfollowed so the key never leaves the host it was sent to; the
    // answer passes validate() before it is returned. Throws NetworkError for a transport failure, and
    // UsageProviderError::unauthorized, before sending, for a key holding a control character (it would break the
    // header into lines of its own).
    QCoro::Task<Response> authorizedGET(QUrl url, QString otherStatusText) const;

    // Throws malformedResponse for an answer that is not HTTP, the error of fromHTTPStatus() where it has one, and
    // otherwise, outside 200 to 299, UsageProviderError::server with `otherStatusText` ("%1" is the status code).
    static void validate(const Response &response, const QString &otherStatusText);

    const QString &apiKey() const { return m_apiKey; }
    const ProviderContext &context() const { return m_context; }

private:
    QString m_apiKey;
    ProviderContext m_context;
};

} // namespace tallyvane
