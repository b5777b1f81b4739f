// Every reader of the stored JSON of the usage records, each given the same bytes. Whatever one of them reads must
// be written by the encoder and read back as the same value, and writing that again gives the same bytes: a stored
// value never changes by being loaded and saved. A snapshot read without its series is the whole reading's with
// the series left out; it may read more than the whole reading (the series' values are not checked), never less.
#include "FuzzCheck.h"

#include "domain/JsonCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tallyvane;

namespace {

template <typename T> void roundTrip(const QByteArray &input)
{
    const std::optional<T> decoded = JsonCodec::decode<T>(input);
    if (!decoded)
        return;
    const std::optional<QByteArray> encoded = JsonCodec::encode(*decoded);
    // Only finite numbers can be read, so everything read can be written.
    TALLYVANE_FUZZ_CHECK(encoded.has_value());
    QString error;
    const std::optional<T> again = JsonCodec::decode<T>(*encoded, &error);
    TALLYVANE_FUZZ_CHECK(again.has_value());
    TALLYVANE_FUZZ_CHECK(*again == *decoded);
    TALLYVANE_FUZZ_CHECK(JsonCodec::encode(*again) == encoded);
}

void withoutSeries(const QByteArray &input)
{
    std::optional<UsageSnapshot> whole = JsonCodec::decode<UsageSnapshot>(input);
    const std::optional<UsageSnapshot> skimmed = JsonCodec::decodeSnapshotWithoutSeries(input);
    if (!whole)
        return;
    whole->history.clear();
    whole->billingHistory.clear();
    whole->modelSummaries.clear();
    TALLYVANE_FUZZ_CHECK(skimmed.has_value());
    TALLYVANE_FUZZ_CHECK(*skimmed == *whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    roundTrip<UsageWindow>(input);
    roundTrip<UsagePoint>(input);
    roundTrip<UsageModelSummary>(input);
    roundTrip<AgentBudget>(input);
    roundTrip<UsageSnapshot>(input);
    withoutSeries(input);
    roundTrip<ProviderConnectionMetadata>(input);
    roundTrip<std::vector<UsageWindow>>(input);
    roundTrip<std::vector<UsagePoint>>(input);
    roundTrip<std::vector<UsageModelSummary>>(input);
    roundTrip<std::vector<AgentBudget>>(input);
    roundTrip<std::vector<UsageSnapshot>>(input);
    roundTrip<std::vector<ProviderConnectionMetadata>>(input);
    return 0;
}
