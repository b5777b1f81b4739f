#pragma once

#include "providers/OpenAIRecords.h"

#include <QByteArray>

#include <vector>

namespace tallyvane {

// Strict readers of the OpenAI response bodies: a required key missing or null, a value of the wrong JSON type, a
// "start_time" that is not an integer, or a number that is not finite throws ResponseDecodingError. Keys not read
// are ignored.
class OpenAIDecoder {
public:
    static OpenAIUsageResponse usage(const QByteArray &body);
    static OpenAICostResponse costs(const QByteArray &body);
    static std::vector<OpenAIProject> projects(const QByteArray &body);
    static OpenAIProject project(const QByteArray &body);
    static std::vector<OpenAIProjectRateLimit> projectRateLimits(const QByteArray &body);
};

} // namespace tallyvane
