#pragma once

#include "domain/Instant.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The records the OpenAI organization API answers with, as the connector reads them. Decoded only (OpenAIDecoder),
// never written. Absent optionals are keys that were missing or null.

struct OpenAIUsageResult {
    std::optional<double> inputTokens;
    std::optional<double> outputTokens;
    std::optional<double> modelRequests;
    std::optional<QString> model;
    std::optional<QString> apiKeyID;
    std::optional<QString> userID;
};

struct OpenAIBucket {
    qint64 startTime = 0; // seconds since 1970-01-01 00:00:00 UTC
    std::vector<OpenAIUsageResult> results;
};

struct OpenAIUsageResponse {
    std::vector<OpenAIBucket> data;
};

struct OpenAICostAmount {
    std::optional<double> value;
    std::optional<QString> currency;
};

struct OpenAICostResult {
    std::optional<OpenAICostAmount> amount;
};

struct OpenAICostBucket {
    qint64 startTime = 0;
    std::vector<OpenAICostResult> results;
};

struct OpenAICostResponse {
    std::vector<OpenAICostBucket> data;
};

struct OpenAIProject {
    QString id;
    QString name;
    QString status;
};

struct OpenAIProjectRateLimit {
    QString id;
    QString model;
    std::optional<double> maxRequestsPerMinute;
    std::optional<double> maxTokensPerMinute;
    std::optional<double> maxRequestsPerDay;
};

// What the usage probe of a connection test found.
struct OpenAIConnectionProbe {
    QString modelScope; // distinct model names, sorted, joined with ", "; may be empty
    std::vector<UsageWindow> headerWindows; // the current-rate windows that carry a limit
    Instant capturedAt = 0.0;
};

} // namespace tallyvane
