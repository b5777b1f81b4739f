#pragma once

#include "domain/Instant.h"
#include "providers/DateInterval.h"
#include "providers/OpenAIAccountScope.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tallyvane {

// The addresses of the six OpenAI requests under a base address ("https://api.openai.com" in the app). An address
// that cannot be formed throws UsageProviderError::server before anything is sent.
class OpenAIRequests {
public:
    static constexpr const char *kUsagePath = "/v1/organization/usage/completions";
    static constexpr const char *kCostsPath = "/v1/organization/costs";
    static constexpr const char *kProjectsPath = "/v1/organization/projects";

    // Usage of the last hour in one hourly bucket, with the account's filters.
    static QUrl probe(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range);
    // Daily usage over the range, grouped by model, API key and user, with the account's filters.
    static QUrl usage(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range);
    // Daily costs over the range, filtered by project only.
    static QUrl costs(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range);
    // The first 100 projects that are not archived.
    static QUrl projects(const QUrl &base);
    static QUrl project(const QUrl &base, const QString &projectID);
    static QUrl projectRateLimits(const QUrl &base, const QString &projectID);

    // Names and values percent-encoded (everything but letters, digits and "-._~"), joined by "=" and "&".
    static QByteArray encodedQuery(const OpenAIQueryItems &items);
    // Whole seconds since 1970, the fraction dropped toward zero; absent when the instant has no such form.
    static std::optional<QString> unixSeconds(Instant instant);
};

} // namespace tallyvane
