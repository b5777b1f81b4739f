#pragma once

#include "providers/ProviderContext.h"
#include "providers/UsageProvider.h"

#include <QStringView>

namespace tallyvane {

// The operator's own figures, republished as they were entered.
class ManualUsageProvider final : public UsageProvider {
public:
    explicit ManualUsageProvider(AIProvider provider, ProviderContext context = {});

    AIProvider provider() const override;
    // Short and long windows with reset times; never fails.
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) override;
    // The stored snapshot marked manual and stamped now, numbers untouched; unsupported when there is none.
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) override;

    static constexpr QStringView kNoSnapshotSentence
        = u"Add a manual limit and reset time to start tracking this account.";

private:
    AIProvider m_provider;
    ProviderContext m_context;
};

} // namespace tallyvane
