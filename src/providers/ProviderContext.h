#pragma once

#include "domain/Clock.h"

#include <QStringView>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace tallyvane {

// Where providers take "now" from and how they reach the network. The defaults are the real ones; tests point the
// OpenAI address at a loopback server, shorten the timeout and fix the clock.
struct ProviderContext {
    std::shared_ptr<const Clock> clock;
    QUrl openAIBaseUrl;
    std::chrono::milliseconds requestTimeout;
    // Not owned; nullptr means a manager of the application's NetworkPool.
    QNetworkAccessManager *network = nullptr;

    ProviderContext();

    QNetworkAccessManager &networkAccessManager() const;

    static constexpr QStringView kOpenAIBaseUrl = u"https://api.openai.com";
    static constexpr std::chrono::milliseconds kRequestTimeout { 12000 };
};

} // namespace tallyvane
