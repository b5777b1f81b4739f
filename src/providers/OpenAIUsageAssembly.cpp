#include "providers/OpenAIUsageAssembly.h"

#include "providers/OpenAIWindows.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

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

// Every result of every bucket, buckets in response order, read where they are.
template <typename Visit> void forEachResult(const OpenAIUsageResponse &usage, Visit visit)
{
    for (const OpenAIBucket &bucket : usage.data) {
        for (const OpenAIUsageResult &result : bucket.results)
            visit(result);
    }
}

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

struct GroupKey {
    QStringView model;
    QStringView agent;

    friend bool operator==(const GroupKey &left, const GroupKey &right)
    {
        return left.model == right.model && left.agent == right.agent;
    }
};

size_t qHash(const GroupKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.model, key.agent);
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

QString OpenAIUsageAssembly::modelList(const OpenAIUsageResponse &usage)
{
    // Distinct names first: a month of many users repeats a handful of models hundreds of thousands of times.
    QSet<QString> distinct;
    forEachResult(usage, [&distinct](const OpenAIUsageResult &result) {
        if (result.model)
            distinct.insert(*result.model);
    });
    return joinedModelNames(QStringList(distinct.cbegin(), distinct.cend()));
}

QString OpenAIUsageAssembly::joinedModelNames(QStringList names)
{
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), codePointLess);
    return names.join(QStringLiteral(", "));
}

std::vector<UsageModelSummary> OpenAIUsageAssembly::modelSummaries(const OpenAIUsageResponse &usage)
{
    // Groups in order of first appearance, found through a hash, so a month of many users' results is assembled in
    // time that grows with the number of results rather than with results times groups. The hash holds views of
    // each group's own model and agent, so finding a result's group copies no text.
    std::vector<SummaryGroup> groups;
    QHash<GroupKey, std::size_t> groupIndex;
    forEachResult(usage, [&groups, &groupIndex](const OpenAIUsageResult &result) {
        if (!result.model || result.model->isEmpty())
            return;
        // A present user id wins even when empty; an empty agent joins the model's own group.
        QStringView model = *result.model;
        QStringView agent;
        if (result.userID)
            agent = *result.userID;
        else if (result.apiKeyID)
            agent = *result.apiKeyID;
        // The key is the model, U+001F and the agent, read back split at its first separator: a model name that
        // holds one gives its rest to the agent, so a group is one key whatever the names hold.
        QString splitAgent;
        if (const qsizetype cut = model.indexOf(kUnitSeparator); cut >= 0) {
            splitAgent = model.sliced(cut + 1) + kUnitSeparator + agent;
            agent = splitAgent;
            model = model.first(cut);
        }
        auto found = groupIndex.constFind(GroupKey { model, agent });
        if (found == groupIndex.cend()) {
            groups.push_back(
                SummaryGroup { model + kUnitSeparator + agent, model.toString(), agent.toString(), {}, {} });
            // Moving a group moves its strings but not their text, so the views stay valid as the list grows.
            found = groupIndex.insert(GroupKey { groups.back().model, groups.back().agent }, groups.size() - 1);
        }
        SummaryGroup &group = groups[*found];
        group.requests.add(result.modelRequests);
        group.tokens.add(result.inputTokens);
        group.tokens.add(result.outputTokens);
    });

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
    // Each name's sort key is made once; comparing two keys is far cheaper than collating two names, which a sort
    // of thousands of summaries would do many times over.
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(summaries.size());
    for (std::size_t index = 0; index < summaries.size(); ++index)
        keys.emplace_back(collator.sortKey(summaries[index].modelName), index);
    std::stable_sort(keys.begin(), keys.end(),
        [](const auto &left, const auto &right) { return left.first.compare(right.first) < 0; });
    std::vector<UsageModelSummary> sorted;
    sorted.reserve(summaries.size());
    for (const auto &[key, index] : keys)
        sorted.push_back(std::move(summaries[index]));
    return sorted;
}

UsageSnapshot OpenAIUsageAssembly::snapshot(const OpenAIUsageResponse &usage, const HeaderValues &headers,
    Instant capturedAt, const std::optional<OpenAICostResponse> &costs)
{
    Total requests;
    Total inputTokens;
    Total outputTokens;
    forEachResult(usage, [&](const OpenAIUsageResult &result) {
        requests.add(result.modelRequests);
        inputTokens.add(result.inputTokens);
        outputTokens.add(result.outputTokens);
    });
    Total tokens;
    tokens.add(inputTokens.value());
    tokens.add(outputTokens.value());

    UsageSnapshot snapshot;
    snapshot.source = UsageSource::officialAPI;
    snapshot.capturedAt = capturedAt;
    snapshot.windows = OpenAIWindows::currentRateWindows(headers, capturedAt);

    const QString models = modelList(usage);
    const std::optional<QString> modelName = models.isEmpty() ? std::nullopt : std::optional(models);
    snapshot.windows.push_back(historicalWindow(QStringLiteral("requests-selected-range"),
        QStringLiteral("Requests / selected range"), UsageUnit::requests, requests.value(),
        QStringLiteral("Historical usage from the official organization endpoint; not a rate-limit ceiling")));
    snapshot.windows.push_back(
        historicalWindow(QStringLiteral("tokens-selected-range"), QStringLiteral("Tokens / selected range"),
            UsageUnit::tokens, inputTokens.value() && outputTokens.value() ? tokens.value() : std::nullopt,
            QStringLiteral("Historical input + output tokens; not a rate-limit ceiling")));
    snapshot.windows[2].modelName = snapshot.windows[3].modelName = modelName;

    snapshot.modelSummaries = modelSummaries(usage);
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
