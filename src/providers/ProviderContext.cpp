/*
 * Builds the default context from the system clock, the public OpenAI address and the 12-second
 * timeout, and resolves which network manager to use.
 */
#include "providers/ProviderContext.h"

#include "domain/SystemClock.h"
#include "providers/NetworkPool.h"

namespace tallyvane {

ProviderContext::ProviderContext()
    : clock(std::make_shared<SystemClock>())
    , openAIBaseUrl(kOpenAIBaseUrl.toString())
    , requestTimeout(kRequestTimeout)
{
}

QNetworkAccessManager &ProviderContext::networkAccessManager() const
{
    // A manager set by the caller wins; otherwise NetworkPool supplies one.
    return network ? *network : NetworkPool::manager();
}

} // namespace tallyvane
