// Every reader of the OpenAI organization API's answers, each given the same body. A body either decodes or throws
// the decoder's own error, never anything else; and the snapshot a refresh makes of what decoded must be storable:
// written by the encoder and read back as the same value.
#include "FuzzCheck.h"

#include "domain/JsonCodec.h"
#include "providers/HeaderValues.h"
#include "providers/OpenAIDecoder.h"
#include "providers/OpenAIUsageAssembly.h"
#include "providers/OpenAIWindows.h"
#include "providers/ResponseDecodingError.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

using namespace tallyvane;

namespace {

// Any fixed instant serves.
constexpr Instant kNow = 736257600.9;

template <typename Decode> auto decoded(Decode decode) -> std::optional<decltype(decode())>
{
    try {
        return decode();
    } catch (const ResponseDecodingError &) {
        return std::nullopt;
    }
}

void checkStorable(const UsageSnapshot &snapshot)
{
    const std::optional<QByteArray> encoded = JsonCodec::encode(snapshot);
    TALLYVANE_FUZZ_CHECK(encoded.has_value());
    const std::optional<UsageSnapshot> again = JsonCodec::decode<UsageSnapshot>(*encoded);
    TALLYVANE_FUZZ_CHECK(again.has_value());
    TALLYVANE_FUZZ_CHECK(*again == snapshot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto usage = decoded([&body] { return OpenAIDecoder::usage(body); });
    const auto costs = decoded([&body] { return OpenAIDecoder::costs(body); });
    if (usage) {
        checkStorable(OpenAIUsageAssembly::snapshot(*usage, HeaderValues(), kNow, costs));
        checkStorable(OpenAIUsageAssembly::snapshot(*usage, HeaderValues(), kNow, std::nullopt));
    }
    if (costs) {
        checkStorable(OpenAIUsageAssembly::snapshot(OpenAIUsageResponse {}, HeaderValues(), kNow, costs));
    }
    decoded([&body] { return OpenAIDecoder::projects(body); });
    decoded([&body] { return OpenAIDecoder::project(body); });
    if (const auto limits = decoded([&body] { return OpenAIDecoder::projectRateLimits(body); })) {
        for (const OpenAIProjectRateLimit &entry : *limits) {
            for (const UsageWindow &window : OpenAIWindows::rateLimitWindows(entry)) {
                const std::optional<QByteArray> encoded = JsonCodec::encode(window);
                TALLYVANE_FUZZ_CHECK(encoded.has_value());
                TALLYVANE_FUZZ_CHECK(JsonCodec::decode<UsageWindow>(*encoded) == window);
            }
        }
    }
    return 0;
}
