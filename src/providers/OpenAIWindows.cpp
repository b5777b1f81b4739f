/*
 * Builds usage windows from two sources: the x-ratelimit-* headers of one response, and the
 * per-model ceilings a project reports. Header windows carry a limit, the remaining count, the
 * derived use and a reset time. Ceiling windows carry only a limit, and their ids are built from
 * the entry id, so each entry's windows stay distinct.
 */
#include "providers/OpenAIWindows.h"

#include <cmath>

namespace tallyvane {

namespace {

// kind picks the header suffix, so "requests" reads x-ratelimit-limit-requests,
// x-ratelimit-remaining-requests and x-ratelimit-reset-requests.
UsageWindow rateWindow(const HeaderValues &headers, Instant now, const char *id, const QString &title, UsageUnit unit,
    const QString &kind, const QString &note)
{
    UsageWindow window;
    window.id = QString::fromLatin1(id);
    window.title = title;
    window.unit = unit;
    window.horizon = UsageHorizon::shortTerm;
    window.limit = headers.number(QStringLiteral("x-ratelimit-limit-") + kind);
    window.reportedRemaining = headers.number(QStringLiteral("x-ratelimit-remaining-") + kind);
    // Not clamped: a remaining count above the limit shows as negative use. Two huge readings could still overflow.
    if (window.limit && window.reportedRemaining && std::isfinite(*window.limit - *window.reportedRemaining))
        window.used = *window.limit - *window.reportedRemaining;
    // For example, a limit of 500 with 120 remaining gives used 380; if either header is missing,
    // or the difference is not finite, used stays unset.
    window.resetAt = headers.resetDate(QStringLiteral("x-ratelimit-reset-") + kind, now);
    window.note = note;
    return window;
}

UsageWindow ceilingWindow(const OpenAIProjectRateLimit &entry, const QString &idSuffix, const QString &titleSuffix,
    UsageUnit unit, UsageHorizon horizon, double ceiling, const QString &note)
{
    UsageWindow window;
    // For example, entry id r1 with the suffix "-tokens-minute" gives "detected-r1-tokens-minute";
    // the title starts with the model name instead, such as "m · Tokens / minute".
    window.id = QStringLiteral("detected-") + entry.id + idSuffix;
    window.title = entry.model + titleSuffix;
    window.unit = unit;
    window.horizon = horizon;
    window.modelName = entry.model;
    window.limit = ceiling;
    window.note = note;
    return window;
}

} // namespace

std::vector<UsageWindow> OpenAIWindows::currentRateWindows(const HeaderValues &headers, Instant now)
{
    return { rateWindow(headers, now, kRequestsRateWindowID, QStringLiteral("Requests / current rate window"),
                 UsageUnit::requests, QStringLiteral("requests"),
                 QStringLiteral("From the official OpenAI usage response and rate-limit headers")),
        rateWindow(headers, now, kTokensRateWindowID, QStringLiteral("Tokens / current rate window"), UsageUnit::tokens,
            QStringLiteral("tokens"),
            QStringLiteral("Input + output token rate limit; unavailable when headers are absent")) };
}

std::vector<UsageWindow> OpenAIWindows::rateLimitWindows(const OpenAIProjectRateLimit &entry)
{
    static const QString perMinuteNote
        = QStringLiteral("Detected from the official OpenAI project rate-limit endpoint");
    std::vector<UsageWindow> windows;
    // Each ceiling is added only when present, in a fixed order: requests per minute, tokens per
    // minute, requests per day. Only the daily one uses the billing horizon.
    if (entry.maxRequestsPerMinute)
        windows.push_back(
            ceilingWindow(entry, QStringLiteral("-requests-minute"), QStringLiteral(" · Requests / minute"),
                UsageUnit::requests, UsageHorizon::shortTerm, *entry.maxRequestsPerMinute, perMinuteNote));
    if (entry.maxTokensPerMinute)
        windows.push_back(ceilingWindow(entry, QStringLiteral("-tokens-minute"), QStringLiteral(" · Tokens / minute"),
            UsageUnit::tokens, UsageHorizon::shortTerm, *entry.maxTokensPerMinute, perMinuteNote));
    if (entry.maxRequestsPerDay)
        windows.push_back(ceilingWindow(entry, QStringLiteral("-requests-day"), QStringLiteral(" · Requests / day"),
            UsageUnit::requests, UsageHorizon::billing, *entry.maxRequestsPerDay,
            QStringLiteral("Detected daily project ceiling; OpenAI does not report a weekly cap here")));
    return windows;
}

} // namespace tallyvane
