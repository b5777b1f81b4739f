/*
 * Implements the test-driven provider. Validation always yields default capabilities. Fetching
 * usage records the requested range, waits if a delay was given, then returns or throws whatever
 * the answer function does.
 */
#include "workspace/StubUsageProvider.h"

#include <QCoroTimer>

namespace tallyvane::test {

StubUsageProvider::StubUsageProvider(
    Answer answer, std::chrono::milliseconds delay, std::optional<DateInterval> *askedRange)
    : m_answer(std::move(answer))
    , m_delay(delay)
    , m_askedRange(askedRange)
{
}

QCoro::Task<ProviderCapabilities> StubUsageProvider::validate(std::shared_ptr<ProviderAccount>)
{
    co_return ProviderCapabilities {};
}

QCoro::Task<UsageSnapshot> StubUsageProvider::fetchUsage(std::shared_ptr<ProviderAccount>, DateInterval range)
{
    // The range is written before the wait, so a test can read it while the fetch is still
    // suspended.
    if (m_askedRange)
        *m_askedRange = range;
    if (m_delay.count() > 0)
        co_await QCoro::sleepFor(m_delay);
    co_return m_answer();
}

} // namespace tallyvane::test
