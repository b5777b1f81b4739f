#include "providers/OpenAIUsageAssembly.h"

#include "providers/OpenAIWindows.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace tallyvane {

namespace {

const QChar kUnitSeparator(0x1F);

// Running totals where an absent amount counts as 0; a total that overflows has no value.
class Total {
public:
    void add(const std::optional<double> &amount) { m_sum += amount.value_or(0.0); }
    std::optional<double> value() const { return std::isfinite(m_sum) ? std::optional<double>(m_sum) : std::nullopt; }

private:
    double m_sum = 0.0;
};

Instant instantFromUnixSeconds(qint64 seconds)
{
    return static_cast<double>(seconds) - kReferenceDateUnixOffset;
}

bool codePointLess(const QString &left, const QString &right)
{
    const QList<uint> leftPoints = left.toUcs4();
    const QList<uint> rightPoints = right.toUcs4();
    return std::lexicographical_compare(
        leftPoints.cbegin(), leftPoints.cend(), rightPoints.cbegin(), rightPoints.cend());
}

UsageWindow historicalWindow(
    const QString &id, const QString &title, UsageUnit unit, std::optional<double> used, const QString &note)
{
    UsageWindow window;
    window.id = id;
    window.title = title;
    window.unit = unit;
    window.horizon = UsageHorizon::historical;
    window.used = used;
    window.note = note;
    return window;
}

// Appends a dated point unless its value overflowed; false when it did.
bool appendPoint(std::vector<UsagePoint> &points, qint64 startTime, const Total &total, UsageUnit unit)
{
    const std::optional<double> value = total.value();
    if (value)
        points.push_back(UsagePoint { instantFromUnixSeconds(startTime), *value, unit, std::nullopt, std::nullopt });
    return value.has_value();
}

// True when a per-model figure of this unit overflowed (only an overflow leaves a summary window without `used`).
bool anySummaryLacks(const std::vector<UsageModelSummary> &summaries, UsageUnit unit)
{
    return std::any_of(summaries.cbegin(), summaries.cend(), [unit](const UsageModelSummary &summary) {
        return std::any_of(summary.windows.cbegin(), summary.windows.cend(),
            [unit](const UsageWindow &window) { return window.unit == unit && !window.used; });
    });
}

struct SummaryGroup {
    QString key;
    QString model;
    QString agent;
    Total requests;
    Total tokens;
};

void addCosts(UsageSnapshot &snapshot, const OpenAICostResponse &costs)
{
    Total spend;
    bool anyAmount = false;
    std::set<QString> currencies;
    for (const OpenAICostBucket &bucket : costs.data) {
        for (const OpenAICostResult &result : bucket.results) {
            if (!result.amount)
                continue;
            if (result.amount->value) {
                anyAmount = true;
                spend.add(result.amount->value);
            }
            if (result.amount->currency)
                currencies.insert(result.amount->currency->toLower());
        }
    }
    if (!anyAmount) {
        snapshot.warnings.push_back(OpenAIUsageAssembly::kNoCostAmountsWarning.toString());
        return;
    }
    if (!currencies.empty() && currencies != std::set<QString> { QStringLiteral("usd") }) {
        snapshot.warnings.push_back(OpenAIUsageAssembly::kMixedCurrencyWarning.toString());
        return;
    }
    bool overflowed = false;
    for (const OpenAICostBucket &bucket : costs.data) {
        Total day;
        for (const OpenAICostResult &result : bucket.results)
            day.add(result.amount ? result.amount->value : std::nullopt);
        overflowed |= !appendPoint(snapshot.billingHistory, bucket.startTime, day, UsageUnit::dollars);
    }
    UsageWindow window;
    window.id = QStringLiteral("spend-selected-range");
    window.title = QStringLiteral("API spend / selected range");
    window.unit = UsageUnit::dollars;
    window.horizon = UsageHorizon::billing;
    window.used = spend.value();
    window.note = QStringLiteral("Cost from the official organization costs endpoint; no budget ceiling reported");
    snapshot.windows.push_back(window);
    if (overflowed || !window.used)
        snapshot.warnings.push_back(OpenAIUsageAssembly::kSpendOverflowWarning.toString());
}

} // namespace

std::vector<OpenAIUsageResult> OpenAIUsageAssembly::allResults(const OpenAIUsageResponse &usage)
{
    std::vector<OpenAIUsageResult> results;
    for (const OpenAIBucket &bucket : usage.data)
        results.insert(results.end(), bucket.results.cbegin(), bucket.results.cend());
    return results;
}

QString OpenAIUsageAssembly::modelList(const std::vector<OpenAIUsageResult> &results)
{
    QStringList models;
    for (const OpenAIUsageResult &result : results) {
        if (result.model)
            models.append(*result.model);
    }
    return joinedModelNames(models);
}

QString OpenAIUsageAssembly::joinedModelNames(QStringList names)
{
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), codePointLess);
    return names.join(QStringLiteral(", "));
}

std::vector<UsageModelSummary> OpenAIUsageAssembly::modelSummaries(const std::vector<OpenAIUsageResult> &results)
{
    // Groups in order of first appearance, found by key through a hash, so a month of many users' results is
    // assembled in time that grows with the number of results rather than with results times groups.
    std::vector<SummaryGroup> groups;
    QHash<QString, std::size_t> groupIndex;
    for (const OpenAIUsageResult &result : results) {
        if (!result.model || result.model->isEmpty())
            continue;
        // A present user id wins even when empty; an empty agent joins the model's own group.
        const QString agent = result.userID.value_or(result.apiKeyID.value_or(QString()));
        const QString key = *result.model + kUnitSeparator + agent;
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.cend()) {
            // Model and agent are read back from the key, split at its first separator, so a group is one key
            // whatever separators the names themselves hold.
            const qsizetype cut = key.indexOf(kUnitSeparator);
            found = groupIndex.insert(key, groups.size());
            groups.push_back(SummaryGroup { key, key.left(cut), key.mid(cut + 1), {}, {} });
        }
        SummaryGroup &group = groups[*found];
        group.requests.add(result.modelRequests);
        group.tokens.add(result.inputTokens);
        group.tokens.add(result.outputTokens);
    }

    std::vector<UsageModelSummary> summaries;
    for (const SummaryGroup &group : groups) {
        const std::optional<QString> agentLabel = group.agent.isEmpty() ? std::nullopt : std::optional(group.agent);
        const QString note = QStringLiteral("Historical model usage; not a rate-limit ceiling");
        UsageWindow requests = historicalWindow(QStringLiteral("model-") + group.key + QStringLiteral("-requests"),
            QStringLiteral("Requests / selected range"), UsageUnit::requests, group.requests.value(), note);
        UsageWindow tokens = historicalWindow(QStringLiteral("model-") + group.key + QStringLiteral("-tokens"),
            QStringLiteral("Tokens / selected range"), UsageUnit::tokens, group.tokens.value(), note);
        requests.modelName = tokens.modelName = group.model;
        requests.agentLabel = tokens.agentLabel = agentLabel;
        summaries.push_back(UsageModelSummary {
            agentLabel ? group.model + QStringLiteral(" · ") + *agentLabel : group.model, { requests, tokens } });
    }

    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(
        summaries.begin(), summaries.end(), [&collator](const UsageModelSummary &left, const UsageModelSummary &right) {
            return collator.compare(left.modelName, right.modelName) < 0;
        });
    return summaries;
}

UsageSnapshot OpenAIUsageAssembly::snapshot(const OpenAIUsageResponse &usage, const HeaderValues &headers,
    Instant capturedAt, const std::optional<OpenAICostResponse> &costs)
{
    const std::vector<OpenAIUsageResult> results = allResults(usage);
    Total requests;
    Total inputTokens;
    Total outputTokens;
    for (const OpenAIUsageResult &result : results) {
        requests.add(result.modelRequests);
        inputTokens.add(result.inputTokens);
        outputTokens.add(result.outputTokens);
    }
    Total tokens;
    tokens.add(inputTokens.value());
    tokens.add(outputTokens.value());

    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = capturedAt;
    snapshot.windows = OpenAIWindows::currentRateWindows(headers, capturedAt);

    const QString models = modelList(results);
    const std::optional<QString> modelName = models.isEmpty() ? std::nullopt : std::optional(models);
    snapshot.windows.push_back(historicalWindow(QStringLiteral("requests-selected-range"),
        QStringLiteral("Requests / selected range"), UsageUnit::requests, requests.value(),
        QStringLiteral("Historical usage from the official organization endpoint; not a rate-limit ceiling")));
    snapshot.windows.push_back(
        historicalWindow(QStringLiteral("tokens-selected-range"), QStringLiteral("Tokens / selected range"),
            UsageUnit::tokens, inputTokens.value() && outputTokens.value() ? tokens.value() : std::nullopt,
            QStringLiteral("Historical input + output tokens; not a rate-limit ceiling")));
    snapshot.windows[2].modelName = snapshot.windows[3].modelName = modelName;

    snapshot.modelSummaries = modelSummaries(results);
    bool requestsOverflowed
        = !snapshot.windows[2].used || anySummaryLacks(snapshot.modelSummaries, UsageUnit::requests);
    const bool tokensOverflowed
        = !snapshot.windows[3].used || anySummaryLacks(snapshot.modelSummaries, UsageUnit::tokens);
    for (const OpenAIBucket &bucket : usage.data) {
        Total day;
        for (const OpenAIUsageResult &result : bucket.results)
            day.add(result.modelRequests);
        requestsOverflowed |= !appendPoint(snapshot.history, bucket.startTime, day, UsageUnit::requests);
    }

    if (!snapshot.windows[0].limit || !snapshot.windows[1].limit)
        snapshot.warnings.push_back(kMissingCeilingWarning.toString());
    if (usage.data.empty())
        snapshot.warnings.push_back(kNoBucketsWarning.toString());
    if (requestsOverflowed)
        snapshot.warnings.push_back(kRequestsOverflowWarning.toString());
    if (tokensOverflowed)
        snapshot.warnings.push_back(kTokensOverflowWarning.toString());
    if (costs)
        addCosts(snapshot, *costs);
    else
        snapshot.warnings.push_back(kCostsUnavailableWarning.toString());
    return snapshot;
}

} // namespace tallyvane
