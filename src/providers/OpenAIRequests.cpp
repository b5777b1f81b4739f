/*
 * Builds the OpenAI request addresses. endpoint() joins the base address and a path and checks the
 * result. bucketItems() starts the query with the time span, bucket width and limit, and the
 * account scope appends its filters. withQuery() attaches the percent-encoded query and checks the
 * address again. Every failure throws UsageProviderError::server with texts chosen per endpoint,
 * so a bad base address, range or project id stops the request before it is sent.
 */
#include "providers/OpenAIRequests.h"

#include "providers/UsageProviderError.h"

#include <cmath>

namespace tallyvane {

namespace {

// The project, project-list and rate-limit requests share one set of these texts.
struct ErrorTexts {
    const char *endpoint; // the base address with the request's path does not parse
    const char *address; // the complete address cannot be formed
};

constexpr ErrorTexts kUsageTexts { "The OpenAI usage endpoint could not be created.",
    "The OpenAI usage URL was invalid." };
constexpr ErrorTexts kCostsTexts { "The OpenAI costs endpoint could not be created.",
    "The OpenAI costs URL was invalid." };
constexpr ErrorTexts kProjectTexts { "The OpenAI projects endpoint could not be created.",
    "The OpenAI project URL was invalid." };

[[noreturn]] void fail(const char *text)
{
    throw UsageProviderError::server(QString::fromUtf8(text));
}

QUrl endpoint(const QUrl &base, const QByteArray &encodedPath, const ErrorTexts &texts)
{
    QByteArray root = base.toEncoded();
    while (root.endsWith('/'))
        root.chop(1);
    const QUrl url = QUrl::fromEncoded(root + encodedPath, QUrl::StrictMode);
    // A base carrying a query or fragment would swallow the path into it, so such results are
    // refused along with any that lack a scheme or host.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        fail(texts.endpoint);
    return url;
}

QUrl withQuery(const QUrl &endpointUrl, const OpenAIQueryItems &items, const ErrorTexts &texts)
{
    // The already-escaped query bytes are joined as they are and reparsed in strict mode, so the
    // escapes from encodedQuery() reach the address unchanged.
    const QUrl url
        = QUrl::fromEncoded(endpointUrl.toEncoded() + '?' + OpenAIRequests::encodedQuery(items), QUrl::StrictMode);
    if (!url.isValid())
        fail(texts.address);
    return url;
}

// The items every bucketed request starts with: the span as whole Unix seconds, the bucket width and the limit.
OpenAIQueryItems bucketItems(
    const DateInterval &range, const char *bucketWidth, const char *limit, const ErrorTexts &texts)
{
    const std::optional<QString> startText = OpenAIRequests::unixSeconds(range.start);
    const std::optional<QString> endText = OpenAIRequests::unixSeconds(range.end);
    // Both ends must convert; a NaN or infinite instant at either end fails the whole request.
    if (!startText || !endText)
        fail(texts.address);
    return { { QStringLiteral("start_time"), *startText }, { QStringLiteral("end_time"), *endText },
        { QStringLiteral("bucket_width"), QString::fromLatin1(bucketWidth) },
        { QStringLiteral("limit"), QString::fromLatin1(limit) } };
}

// The id as one path segment: "/" is escaped too, and the dot segments are refused, so no id leaves the project's
// own address.
QByteArray projectSegment(const QString &projectID)
{
    // An empty id would make the address end in "/projects/", which is the list's own address.
    if (projectID.isEmpty() || projectID == u"." || projectID == u"..")
        fail(kProjectTexts.address);
    // "/" is escaped as %2F, so an id "a/b" stays a single segment.
    return QUrl::toPercentEncoding(projectID);
}

} // namespace

QUrl OpenAIRequests::probe(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range)
{
    const QUrl url = endpoint(base, kUsagePath, kUsageTexts);
    // An hourly width with a limit of 1 asks for one bucket.
    OpenAIQueryItems items = bucketItems(range, "1h", "1", kUsageTexts);
    scope.appendFilters(items);
    return withQuery(url, items, kUsageTexts);
}

QUrl OpenAIRequests::usage(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range)
{
    const QUrl url = endpoint(base, kUsagePath, kUsageTexts);
    // 30 days back from now touch 31 UTC days; with a limit of 30 the first page would leave out today's bucket.
    OpenAIQueryItems items = bucketItems(range, "1d", "31", kUsageTexts);
    // Each group is its own "group_by[]" item, placed after the bucket items and before the
    // scope's filters.
    for (const char *group : { "model", "api_key_id", "user_id" })
        items.emplace_back(QStringLiteral("group_by[]"), QString::fromLatin1(group));
    scope.appendFilters(items);
    return withQuery(url, items, kUsageTexts);
}

QUrl OpenAIRequests::costs(const QUrl &base, const OpenAIAccountScope &scope, const DateInterval &range)
{
    const QUrl url = endpoint(base, kCostsPath, kCostsTexts);
    OpenAIQueryItems items = bucketItems(range, "1d", "31", kCostsTexts);
    // Only the project filter goes to costs; the scope's model and agent entries are not sent.
    const QString project = scope.projectID();
    if (!project.isEmpty())
        items.emplace_back(QStringLiteral("project_ids[]"), project);
    return withQuery(url, items, kCostsTexts);
}

QUrl OpenAIRequests::projects(const QUrl &base)
{
    return withQuery(endpoint(base, kProjectsPath, kProjectTexts),
        { { QStringLiteral("limit"), QStringLiteral("100") },
            { QStringLiteral("include_archived"), QStringLiteral("false") } },
        kProjectTexts);
}

QUrl OpenAIRequests::project(const QUrl &base, const QString &projectID)
{
    // No query here: a single project's address is the path alone.
    return endpoint(base, QByteArray(kProjectsPath) + '/' + projectSegment(projectID), kProjectTexts);
}

QUrl OpenAIRequests::projectRateLimits(const QUrl &base, const QString &projectID)
{
    const QUrl url
        = endpoint(base, QByteArray(kProjectsPath) + '/' + projectSegment(projectID) + "/rate_limits", kProjectTexts);
    return withQuery(url, { { QStringLiteral("limit"), QStringLiteral("100") } }, kProjectTexts);
}

QByteArray OpenAIRequests::encodedQuery(const OpenAIQueryItems &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        // A separator goes before every item but the first. An empty list gives an empty query,
        // leaving a bare "?" after withQuery().
        if (!query.isEmpty())
            query += '&';
        // With no exclusions, "[" and "]" are escaped too, so "models[]" goes out as
        // "models%5B%5D".
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return query;
}

std::optional<QString> OpenAIRequests::unixSeconds(Instant instant)
{
    // The offset is a whole number, so dropping the fraction before adding it cannot round across a second.
    const double unix = instant + kReferenceDateUnixOffset;
    // The sign of the Unix value picks the direction. If that value is positive, instant -0.3
    // floors to -1 before the offset is added, which truncates toward zero in Unix seconds.
    const double whole = (unix >= 0 ? std::floor(instant) : std::ceil(instant)) + kReferenceDateUnixOffset;
    // NaN compares false with 0, takes ceil and stays NaN, so it returns nullopt here, as do
    // infinite values and values outside qint64.
    if (!std::isfinite(whole) || whole < -0x1p63 || whole >= 0x1p63)
        return std::nullopt;
    return QString::number(static_cast<qint64>(whole));
}

} // namespace tallyvane
