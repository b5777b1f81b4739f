#pragma once

#include "domain/ProviderConnectionMetadata.h"
#include "providers/OpenAIAccountScope.h"
#include "providers/OpenAIRecords.h"
#include "providers/OpenAITransport.h"
#include "providers/ProviderContext.h"
#include "providers/UsageProvider.h"

#include <QString>

#include <vector>

namespace tallyvane {

// Reads an OpenAI organization's usage, costs, projects and project rate limits with an organization admin key.
// Requests go one after another; none is retried, cached or paged beyond the first page.
class OpenAIUsageProvider final : public UsageProvider {
public:
    // The key is kept exactly as given.
    explicit OpenAIUsageProvider(QString apiKey, ProviderContext context = {});

    AIProvider provider() const override;
    const QString &apiKey() const { return m_transport.apiKey(); }

    // The capabilities of a full connection test.
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) override;
    // The usage request, then the costs request; only a failed usage request fails the refresh.
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) override;
    // Probe, cost check, and what can be detected of the account's project; fails only for an empty key or a
    // failed probe. The metadata is always present.
    QCoro::Task<ProviderConnection> connect(std::shared_ptr<ProviderAccount> account) override;

    QCoro::Task<OpenAICostResponse> fetchCosts(OpenAIAccountScope scope, DateInterval range);

private:
    QCoro::Task<OpenAIConnectionProbe> fetchConnectionProbe(OpenAIAccountScope scope);
    QCoro::Task<ProviderConnectionMetadata> detectedMetadata(OpenAIAccountScope scope, OpenAIConnectionProbe probe);
    QCoro::Task<std::vector<OpenAIProject>> fetchProjects();
    QCoro::Task<OpenAIProject> fetchProject(QString projectID);
    QCoro::Task<std::vector<OpenAIProjectRateLimit>> fetchProjectRateLimits(QString projectID);

    Instant now() const;
    // The hour up to now, the span of the connection test's requests.
    DateInterval lastHour() const;

    OpenAITransport m_transport;
};

} // namespace tallyvane
