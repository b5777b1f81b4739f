#include "providers/ProviderContext.h"

#include "domain/SystemClock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace tallyvane {

ProviderContext::ProviderContext()
    : clock(std::make_shared<SystemClock>())
    , openAIBaseUrl(kOpenAIBaseUrl.toString())
    , requestTimeout(kRequestTimeout)
{
}

QNetworkAccessManager &ProviderContext::networkAccessManager() const
{
    return network ? *network : sharedNetworkAccessManager();
}

QNetworkAccessManager &ProviderContext::sharedNetworkAccessManager()
{
    // Parented to the application so it goes away with it, before Qt's network internals do.
    static QPointer<QNetworkAccessManager> shared;
    if (!shared)
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

} // namespace tallyvane
