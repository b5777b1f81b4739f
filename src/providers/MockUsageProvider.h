#pragma once

#include "providers/ProviderContext.h"
#include "providers/UsageProvider.h"

namespace tallyvane {

// Clearly labelled sample data, made locally after a short pause; never touches the network.
class MockUsageProvider final : public UsageProvider {
public:
    static constexpr std::chrono::milliseconds kDelay { 80 };

    explicit MockUsageProvider(AIProvider provider, ProviderContext context = {});

    AIProvider provider() const override;
    // Cost and remaining requests and tokens only when serving OpenAI.
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) override;
    // The account's sample snapshot at the current time; the range is not used.
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) override;

private:
    AIProvider m_provider;
    ProviderContext m_context;
};

} // namespace tallyvane
