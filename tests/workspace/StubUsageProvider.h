#pragma once

#include "providers/UsageProvider.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tallyvane::test {

// A provider whose answer the test decides: a snapshot, or whatever the answer function throws, after an optional
// wait. Remembers the range it was asked for.
class StubUsageProvider final : public UsageProvider {
public:
    using Answer = std::function<UsageSnapshot()>;

    explicit StubUsageProvider(Answer answer, std::chrono::milliseconds delay = std::chrono::milliseconds(0),
        std::optional<DateInterval> *askedRange = nullptr);

    AIProvider provider() const override { return AIProvider::openAI; }
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) override;
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) override;

private:
    Answer m_answer;
    std::chrono::milliseconds m_delay;
    std::optional<DateInterval> *m_askedRange;
};

} // namespace tallyvane::test
