/*
 * Implements the OpenAI connector. A refresh fetches the usage answer, then the costs answer, and
 * passes both with the usage headers to OpenAIUsageAssembly. A connection test runs a one-hour
 * usage probe and a one-hour cost check, then detects the project. Every request goes through
 * m_transport's authorizedGET, and each one is awaited before the next starts. Only an empty key,
 * a failed probe, or a failed usage request or decode reach the caller of connect or fetchUsage;
 * failures of costs, the project list, the project name and the rate limits are caught and become
 * a flag or a note.
 */
#include "providers/OpenAIUsageProvider.h"

#include "providers/OpenAIDecoder.h"
#include "providers/OpenAIRequests.h"
#include "providers/OpenAIUsageAssembly.h"
#include "providers/OpenAIWindows.h"
#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"

#include <QStringList>

#include <algorithm>

namespace tallyvane {

namespace {

// One hour in seconds; lastHour subtracts it from the clock's instant, so an instant t gives the
// span from t − 3600 to t.
constexpr double kProbeSeconds = 3600.0;

// Shared by the refresh's usage request and the connection probe, so both report a failed status
// with the same text.
const QString kUsageStatusText = QStringLiteral("OpenAI returned HTTP %1.");

// The notes of a connection test, in the order they can be appended.
const QString kNoteUsageData = QStringLiteral("Detected from official OpenAI organization usage data.");
// Always the second note: detectedMetadata starts every note list with kNoteUsageData and this
// one.
const QString kNoteNoTier
    = QStringLiteral("OpenAI exposes project names and rate-limit ceilings, not a consumer subscription tier.");
// Appended only when the project list has exactly one project whose status is "active"; that
// project's id then scopes the name and ceiling requests.
const QString kNoteOneProject
    = QStringLiteral("One active project was detected automatically and used to scope its limits.");
// Appended when two or more projects are active; none is chosen, so the probe's header windows
// stay.
const QString kNoteManyProjects = QStringLiteral("Multiple active projects were found; response headers are shown "
                                                 "until a project is selected in Edit Subscription.");
// Appended when fetching or decoding the project list throws; the project then stays unknown.
const QString kNoteNoProjectList
    = QStringLiteral("The project list was unavailable; response headers are used when present.");
// Appended whenever no project id is known after detection, whether from the account or from the
// list.
const QString kNoteAddProject
    = QStringLiteral("Add a project ID to detect its friendly name and per-model rate-limit ceilings.");
// Appended when the single-project request fails; the display name stays the default, but the id
// is still stored as the identity.
const QString kNoteNoProjectName
    = QStringLiteral("The project name could not be read; the project ID remains the connection identity.");
const QString kNoteNoCeilings
    = QStringLiteral("Project rate-limit ceilings were unavailable; response headers are used when present.");
// Appended last, after all project steps, when neither the headers nor the project ceilings
// produced a window.
const QString kNoteNoWindows = QStringLiteral("No rate-limit ceiling was returned by the provider.");

} // namespace

// The key and the context go to the transport, which holds them; apiKey() reads the key back from
// there.
OpenAIUsageProvider::OpenAIUsageProvider(QString apiKey, ProviderContext context)
    : m_transport(std::move(apiKey), std::move(context))
{
}

AIProvider OpenAIUsageProvider::provider() const
{
    return AIProvider::openAI;
}

Instant OpenAIUsageProvider::now() const
{
    // Every timestamp of this provider comes from the context clock, so a fixed clock makes
    // captured times and the probe hour repeatable.
    return m_transport.context().clock->now();
}

DateInterval OpenAIUsageProvider::lastHour() const
{
    const Instant end = now();
    return DateInterval { end - kProbeSeconds, end };
}

QCoro::Task<ProviderCapabilities> OpenAIUsageProvider::validate(std::shared_ptr<ProviderAccount> account)
{
    // A validation is a full connection test: it makes the same requests as connect, drops the
    // detected metadata and returns only the capabilities.
    const ProviderConnection connection = co_await connect(std::move(account));
    co_return connection.capabilities;
}

QCoro::Task<UsageSnapshot> OpenAIUsageProvider::fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range)
{
    // The scope is read once and used for both the usage and costs requests, so both cover the
    // same project and range.
    const OpenAIAccountScope scope = OpenAIAccountScope::of(*account);
    const QUrl url = OpenAIRequests::usage(m_transport.context().openAIBaseUrl, scope, range);
    const OpenAITransport::Response response = co_await m_transport.authorizedGET(url, kUsageStatusText);
    const OpenAIUsageResponse usage = OpenAIDecoder::usage(response.body);
    // Read after the usage answer is decoded and before costs are fetched; the assembly treats it
    // as the instant the usage headers were read.
    const Instant capturedAt = now();

    // Spend is extra: without it the snapshot still stands, with a warning.
    std::optional<OpenAICostResponse> costs;
    try {
        costs = co_await fetchCosts(scope, range);
    } catch (...) {
        costs.reset();
    }
    co_return OpenAIUsageAssembly::snapshot(usage, response.headers, capturedAt, costs);
}

QCoro::Task<OpenAICostResponse> OpenAIUsageProvider::fetchCosts(OpenAIAccountScope scope, DateInterval range)
{
    // The status text names costs, so a failure here reads differently from a usage failure.
    const QUrl url = OpenAIRequests::costs(m_transport.context().openAIBaseUrl, scope, range);
    co_return OpenAIDecoder::costs(
        (co_await m_transport.authorizedGET(url, QStringLiteral("OpenAI returned HTTP %1 for costs."))).body);
}

QCoro::Task<ProviderConnection> OpenAIUsageProvider::connect(std::shared_ptr<ProviderAccount> account)
{
    // Checked before any request, so an empty key fails at once with missingCredential and nothing
    // is sent.
    if (apiKey().isEmpty())
        throw UsageProviderError::missingCredential();
    const OpenAIAccountScope scope = OpenAIAccountScope::of(*account);
    // The probe is the one required request; if it throws, connect throws and returns no
    // capabilities.
    const OpenAIConnectionProbe probe = co_await fetchConnectionProbe(scope);

    bool costsReadable = true;
    try {
        // The cost answer is thrown away; only whether the request succeeded matters, and that
        // sets capabilities.cost.
        co_await fetchCosts(scope, lastHour());
    } catch (...) {
        costsReadable = false;
    }

    ProviderConnection connection;
    // Every flag except cost is fixed: this connector claims short windows, remaining requests and
    // tokens, and reset times, and never a long window.
    connection.capabilities = ProviderCapabilities { .historicalUsage = true,
        .cost = costsReadable,
        .shortWindow = true,
        .longWindow = false,
        .remainingRequests = true,
        .remainingTokens = true,
        .resetTimestamps = true };
    // Request failures inside detectedMetadata are caught there and only add notes, so they cannot
    // undo the capabilities set above.
    connection.metadata = co_await detectedMetadata(scope, probe);
    co_return connection;
}

QCoro::Task<OpenAIConnectionProbe> OpenAIUsageProvider::fetchConnectionProbe(OpenAIAccountScope scope)
{
    const QUrl url = OpenAIRequests::probe(m_transport.context().openAIBaseUrl, scope, lastHour());
    const OpenAITransport::Response response = co_await m_transport.authorizedGET(url, kUsageStatusText);
    const OpenAIUsageResponse usage = OpenAIDecoder::usage(response.body);

    OpenAIConnectionProbe probe;
    probe.capturedAt = now();
    // Only header windows with a readable limit are kept; for example, with no
    // x-ratelimit-limit-tokens header the tokens window is dropped and only the requests window
    // remains.
    for (const UsageWindow &window : OpenAIWindows::currentRateWindows(response.headers, probe.capturedAt)) {
        if (window.limit)
            probe.headerWindows.push_back(window);
    }
    probe.modelScope = OpenAIUsageAssembly::modelList(usage);
    co_return probe;
}

QCoro::Task<ProviderConnectionMetadata> OpenAIUsageProvider::detectedMetadata(
    OpenAIAccountScope scope, OpenAIConnectionProbe probe)
{
    ProviderConnectionMetadata metadata;
    metadata.displayName = ProviderConnectionMetadata::kOpenAIDisplayName;
    metadata.sourceDescription = QStringLiteral("Official OpenAI organization usage and project rate-limit APIs");
    metadata.capturedAt = probe.capturedAt;
    metadata.windows = probe.headerWindows;
    metadata.notes = { kNoteUsageData, kNoteNoTier };
    // The models seen in the probe's usage come first; the account's selected models, joined with
    // ", " in their stored order, fill in only when the probe found none.
    QString modelScope = probe.modelScope;
    if (modelScope.isEmpty()) {
        const std::vector<QString> selected = scope.selectedModels();
        modelScope = QStringList(selected.cbegin(), selected.cend()).join(QStringLiteral(", "));
    }
    QString projectID = scope.projectID();

    // Project detection runs only when the account names no project; an id set in the account is
    // used as it stands.
    if (projectID.isEmpty()) {
        try {
            const std::vector<OpenAIProject> projects = co_await fetchProjects();
            std::vector<OpenAIProject> active;
            // The status must equal "active" exactly; any other status or spelling is not counted.
            std::copy_if(projects.cbegin(), projects.cend(), std::back_inserter(active),
                [](const OpenAIProject &project) { return project.status == u"active"; });
            // With zero active projects no note is added here; the add-project note below covers
            // that case.
            if (active.size() == 1) {
                projectID = active.front().id;
                metadata.notes.push_back(kNoteOneProject);
            } else if (active.size() > 1) {
                metadata.notes.push_back(kNoteManyProjects);
            }
        } catch (...) {
            metadata.notes.push_back(kNoteNoProjectList);
        }
    }

    if (projectID.isEmpty()) {
        metadata.notes.push_back(kNoteAddProject);
    } else {
        // The name and the ceilings are fetched separately, so a failed name request still lets
        // the ceilings load, and each failure adds its own note.
        try {
            const OpenAIProject project = co_await fetchProject(projectID);
            // For example, a project named Research shows as "OpenAI API · Research".
            metadata.displayName = QStringLiteral("OpenAI API · ") + project.name;
            metadata.identityDetail = project.name;
        } catch (...) {
            metadata.notes.push_back(kNoteNoProjectName);
        }
        try {
            const std::vector<OpenAIProjectRateLimit> limits = co_await fetchProjectRateLimits(projectID);
            std::vector<UsageWindow> windows;
            QStringList models;
            // Windows from every entry are gathered in order; an entry with per-minute requests
            // and tokens but no daily cap adds two windows.
            for (const OpenAIProjectRateLimit &entry : limits) {
                const std::vector<UsageWindow> entryWindows = OpenAIWindows::rateLimitWindows(entry);
                windows.insert(windows.end(), entryWindows.cbegin(), entryWindows.cend());
                if (!entry.model.isEmpty())
                    models.append(entry.model);
            }
            // Project ceilings replace the probe's header windows only when at least one was made;
            // an empty result keeps the header windows.
            if (!windows.empty())
                metadata.windows = windows;
            // Models from the ceiling entries replace the probe-based scope, deduplicated and
            // sorted by joinedModelNames; entries without a model are skipped.
            if (!models.isEmpty())
                modelScope = OpenAIUsageAssembly::joinedModelNames(models);
        } catch (...) {
            metadata.notes.push_back(kNoteNoCeilings);
        }
        // Set whether or not the name and ceiling requests succeeded, so the project id stays the
        // identity even without a name.
        metadata.connectionIdentifier = projectID;
    }

    // Checked after every step, so this note appears only when neither the probe headers nor the
    // project ceilings gave a window.
    if (metadata.windows.empty())
        metadata.notes.push_back(kNoteNoWindows);
    // An empty scope leaves metadata.modelScope unset rather than storing an empty string.
    if (!modelScope.isEmpty())
        metadata.modelScope = modelScope;
    co_return metadata;
}

// Each of the three project fetches sends one GET and decodes its body; their errors reach
// detectedMetadata, which catches them.
QCoro::Task<std::vector<OpenAIProject>> OpenAIUsageProvider::fetchProjects()
{
    const QUrl url = OpenAIRequests::projects(m_transport.context().openAIBaseUrl);
    co_return OpenAIDecoder::projects(
        (co_await m_transport.authorizedGET(url, QStringLiteral("OpenAI projects returned HTTP %1."))).body);
}

QCoro::Task<OpenAIProject> OpenAIUsageProvider::fetchProject(QString projectID)
{
    const QUrl url = OpenAIRequests::project(m_transport.context().openAIBaseUrl, projectID);
    co_return OpenAIDecoder::project(
        (co_await m_transport.authorizedGET(url, QStringLiteral("OpenAI project returned HTTP %1."))).body);
}

QCoro::Task<std::vector<OpenAIProjectRateLimit>> OpenAIUsageProvider::fetchProjectRateLimits(QString projectID)
{
    const QUrl url = OpenAIRequests::projectRateLimits(m_transport.context().openAIBaseUrl, projectID);
    co_return OpenAIDecoder::projectRateLimits(
        (co_await m_transport.authorizedGET(url, QStringLiteral("OpenAI project rate limits returned HTTP %1."))).body);
}

} // namespace tallyvane
