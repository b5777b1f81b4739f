#include "providers/OpenAITransport.h"

#include "domain/AppIdentity.h"

#include "providers/NetworkError.h"
#include "providers/NetworkPool.h"
#include "providers/UsageProviderError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

namespace tallyvane {

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Codes below 200 are the connection's own failures (refused, closed, timed out, TLS, proxy); the rest describe
// what an HTTP answer said.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

OpenAITransport::OpenAITransport(QString apiKey, ProviderContext context)
    : m_apiKey(std::move(apiKey))
    , m_context(std::move(context))
{
}

QCoro::Task<OpenAITransport::Response> OpenAITransport::authorizedGET(QUrl url, QString otherStatusText) const
{
    if (holdsControlCharacter(m_apiKey))
        throw UsageProviderError::unauthorized();
    // The application is going: a task resumed by its aborted request must not start another.
    if (NetworkPool::isShuttingDown())
        throw NetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // Qt would otherwise send "Mozilla/5.0"; the server's logs then show which client and version called.
    request.setRawHeader("User-Agent", AppIdentity::kUserAgent);
    request.setTransferTimeout(static_cast<int>(m_context.requestTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Many accounts' requests then share one connection where the server offers HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);

    const std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_context.networkAccessManager().get(request));
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt files a 407 answer under the proxy errors even when the server itself sent it; it is still an answer.
    const bool answered407 = status.isValid() && error == QNetworkReply::ProxyAuthenticationRequiredError;
    if (isTransportFailure(error) && !answered407)
        throw NetworkError(error, reply->errorString());
    // An HTTP head followed by a broken body is no answer to read.
    if (status.isValid() && error == QNetworkReply::ProtocolFailure)
        throw NetworkError(error, reply->errorString());
    Response response; // without a status when the answer was not HTTP
    if (status.isValid())
        response = Response { status.toInt(), reply->readAll(), HeaderValues(reply->rawHeaderPairs()) };
    validate(response, otherStatusText);
    co_return response;
}

void OpenAITransport::validate(const Response &response, const QString &otherStatusText)
{
    if (!response.status)
        throw UsageProviderError::malformedResponse();
    if (std::optional<UsageProviderError> error = UsageProviderError::fromHTTPStatus(*response.status))
        throw *error;
    if (*response.status < 200 || *response.status > 299)
        throw UsageProviderError::server(otherStatusText.arg(*response.status));
}

} // namespace tallyvane
