#pragma once

#include "providers/UsageProvider.h"

#include <QStringView>

namespace tallyvane {

// An honest refusal for accounts no documented API can read.
class UnsupportedUsageProvider final : public UsageProvider {
public:
    explicit UnsupportedUsageProvider(AIProvider provider);

    AIProvider provider() const override;
    // Both fail with UsageProviderError::unsupported carrying kSentence.
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) override;
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) override;

    static constexpr QStringView kSentence
        = u"Live usage is not available from a documented provider API for this account type.";

private:
    AIProvider m_provider;
};

} // namespace tallyvane
