/*
 * Builds fixed sample snapshots per provider. The provider's static table of sample windows is
 * shifted by an offset derived from the account id. The first window supplies the daily history,
 * the first billing-horizon window (if any) supplies billingHistory, and windows that name a model
 * are grouped into model summaries. Nothing is random, so calls with the same id, provider and now
 * agree.
 */
#include "domain/MockDataFactory.h"

#include "domain/TextOrder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tallyvane {

namespace {

// Number of daily history points; the oldest is seven calendar days before now.
constexpr int kHistoryDays = 8;

struct SampleWindow {
    const char *id;
    const char *title;
    UsageUnit unit;
    UsageHorizon horizon;
    const char *modelName; // nullptr: none
    double usedBase;
    double offsetFactor; // how many times the per-account offset moves used (and remaining the other way)
    std::optional<double> limit;
    std::optional<double> resetAfter; // seconds after now
    const char *note;
};

// Sample windows per provider, in the order they appear; remaining is limit minus used wherever a limit exists.
const std::vector<SampleWindow> &sampleWindows(AIProvider provider)
{
    static const std::vector<SampleWindow> kOpenAI {
        { "requests-minute", "Requests / minute", UsageUnit::requests, UsageHorizon::shortTerm, "OpenAI API", 42, 1, 60,
            2520, "Rate-limit header when available" },
        { "tokens-minute", "Tokens / minute", UsageUnit::tokens, UsageHorizon::shortTerm, "OpenAI API", 68240, 100,
            150000, 2520, "Rate-limit header when available" },
        { "api-spend", "API spend / 30 days", UsageUnit::dollars, UsageHorizon::billing, nullptr, 84.32, 1,
            std::nullopt, std::nullopt, "No spend ceiling reported" },
    };
    static const std::vector<SampleWindow> kAnthropic {
        { "messages-five-hours", "Messages / 5 hours", UsageUnit::messages, UsageHorizon::shortTerm, "Claude Sonnet",
            34, 1, 50, 7920, "Consumer limit; sample only" },
        { "messages-seven-days", "Messages / 7 days", UsageUnit::messages, UsageHorizon::weekly, "Claude Sonnet", 420,
            2, 500, 345600, "Consumer limit; sample only" },
    };
    static const std::vector<SampleWindow> kXAI {
        { "credits-period", "Credits / billing period", UsageUnit::credits, UsageHorizon::billing, "Grok API", 210, 3,
            500, 691200, "Billing units are not tokens" },
    };
    static const std::vector<SampleWindow> kGemini {
        { "gemini-messages-five-hours", "Messages / 5 hours", UsageUnit::messages, UsageHorizon::shortTerm, "Gemini",
            18, 1, 50, 10800, "Consumer limit; sample only" },
        { "gemini-messages-seven-days", "Messages / 7 days", UsageUnit::messages, UsageHorizon::weekly, "Gemini", 260,
            2, 500, 432000, "Consumer limit; sample only" },
    };
    switch (provider) {
    case AIProvider::openAI:
        return kOpenAI;
    case AIProvider::anthropic:
        return kAnthropic;
    case AIProvider::xAI:
        return kXAI;
    case AIProvider::gemini:
        return kGemini;
    }
    // Reached only for a provider value outside the four listed cases.
    return kOpenAI;
}

UsageWindow makeWindow(const SampleWindow &sample, double offset, Instant now)
{
    UsageWindow window;
    window.id = QString::fromUtf8(sample.id);
    window.title = QString::fromUtf8(sample.title);
    window.unit = sample.unit;
    window.horizon = sample.horizon;
    if (sample.modelName)
        window.modelName = QString::fromUtf8(sample.modelName);
    // With offset 0.3, the Anthropic weekly sample (base 420, factor 2, limit 500) gives used
    // 420.6 and reportedRemaining 79.4, so the two sum to the limit.
    window.used = sample.usedBase + sample.offsetFactor * offset;
    window.limit = sample.limit;
    if (sample.limit)
        window.reportedRemaining = *sample.limit - sample.usedBase - sample.offsetFactor * offset;
    // resetAfter is in seconds, so 7920 puts the reset 2.2 hours after now; a missing value leaves
    // resetAt absent.
    if (sample.resetAfter)
        window.resetAt = now + *sample.resetAfter;
    window.note = QString::fromUtf8(sample.note);
    return window;
}

// Eight daily points ending exactly at now, rising from factor `base` in steps of 0.07.
std::vector<UsagePoint> makeHistory(const UsageWindow &window, double base, double offset, Instant now)
{
    const double used = window.used.value_or(0.0);
    std::vector<UsagePoint> points;
    points.reserve(kHistoryDays);
    for (int i = 0; i < kHistoryDays; ++i) {
        UsagePoint point;
        // Point i lies i - 7 calendar days from now; a date that cannot be computed falls back to
        // now.
        const Instant date = addingCalendarDays(now, i - (kHistoryDays - 1));
        point.date = std::isfinite(date) ? date : now;
        // Value grows linearly with i: with used 34, base 0.52 and offset 0.3, point 0 is 34 ×
        // 0.52 + 0.3 = 17.98 and point 7 is 34 × 1.01 + 0.3 = 34.64; a negative result is clamped
        // to 0.
        point.value = std::max(0.0, used * (base + 0.07 * i) + offset);
        point.unit = window.unit;
        points.push_back(point);
    }
    return points;
}

std::vector<UsageModelSummary> makeModelSummaries(const std::vector<UsageWindow> &windows)
{
    std::vector<UsageModelSummary> summaries;
    for (const UsageWindow &window : windows) {
        // Windows without a model name, like the OpenAI spend window, join no summary.
        if (!window.modelName || window.modelName->isEmpty())
            continue;
        const auto found = std::find_if(summaries.begin(), summaries.end(),
            [&](const UsageModelSummary &s) { return s.modelName == *window.modelName; });
        if (found != summaries.end())
            found->windows.push_back(window);
        else
            summaries.push_back(UsageModelSummary { *window.modelName, { window } });
    }
    // Summaries end up ordered by code point comparison of the model names, not by first
    // appearance.
    std::stable_sort(summaries.begin(), summaries.end(),
        [](const UsageModelSummary &a, const UsageModelSummary &b) { return codePointLess(a.modelName, b.modelName); });
    return summaries;
}

} // namespace

double MockDataFactory::sampleOffset(const QUuid &id)
{
    bool ok = false;
    // Reads the first four hex digits of the UUID text: a UUID starting "00ab" gives 171, and 171
    // mod 12 = 3 gives offset 0.3. Text that does not parse uses seed 1, giving offset 0.1.
    const int leading = id.toString(QUuid::WithoutBraces).left(4).toInt(&ok, 16);
    const double seed = ok ? leading : 1.0;
    return std::fmod(seed, 12.0) / 10.0;
}

UsageSnapshot MockDataFactory::snapshot(const QUuid &id, AIProvider provider, Instant now)
{
    const double offset = sampleOffset(id);

    UsageSnapshot snapshot;
    snapshot.source = UsageSource::mock;
    snapshot.capturedAt = now;
    for (const SampleWindow &sample : sampleWindows(provider))
        snapshot.windows.push_back(makeWindow(sample, offset, now));

    // Each provider table holds at least one sample, so front() has a window; the main history
    // uses base 0.52 plus the account offset.
    snapshot.history = makeHistory(snapshot.windows.front(), 0.52, offset, now);
    // Only the first billing window is used. Anthropic and Gemini have none, so their
    // billingHistory keeps its default; the billing history uses base 0.48 with no offset.
    const auto billing = std::find_if(snapshot.windows.begin(), snapshot.windows.end(),
        [](const UsageWindow &w) { return w.horizon == UsageHorizon::billing; });
    if (billing != snapshot.windows.end())
        snapshot.billingHistory = makeHistory(*billing, 0.48, 0.0, now);
    snapshot.modelSummaries = makeModelSummaries(snapshot.windows);
    return snapshot;
}

} // namespace tallyvane
