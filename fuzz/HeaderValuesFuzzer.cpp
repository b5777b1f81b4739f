// The reading of response headers: each input line is one "name: value" field. Every reading is finite or absent,
// no number is negative zero, and the rate windows made from any headers can be stored and read back as they were.
#include "FuzzCheck.h"

#include "domain/JsonCodec.h"
#include "providers/HeaderValues.h"
#include "providers/OpenAIWindows.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

using namespace tallyvane;

namespace {

// Any fixed instant serves.
constexpr Instant kNow = 736257600.9;

const char *const kNames[] = { "x-ratelimit-limit-requests", "x-ratelimit-remaining-requests",
    "x-ratelimit-reset-requests", "x-ratelimit-limit-tokens", "x-ratelimit-remaining-tokens",
    "x-ratelimit-reset-tokens" };

void checkFiniteOrAbsent(const std::optional<double> &value)
{
    TALLYVANE_FUZZ_CHECK(!value || std::isfinite(*value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    HeaderValues::Fields fields;
    for (const QByteArray &line : input.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            fields.append({ line, QByteArray() });
        else
            fields.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }
    const HeaderValues headers(fields);
    for (const char *name : kNames) {
        const QString key = QString::fromLatin1(name);
        const std::optional<double> number = headers.number(key);
        checkFiniteOrAbsent(number);
        // Negative zero would show with its sign.
        TALLYVANE_FUZZ_CHECK(!number || *number != 0 || !std::signbit(*number));
        checkFiniteOrAbsent(headers.resetDate(key, kNow));
        if (const std::optional<QString> text = headers.string(key))
            checkFiniteOrAbsent(HeaderValues::duration(*text));
    }
    checkFiniteOrAbsent(HeaderValues::duration(QString::fromUtf8(input)));

    for (const UsageWindow &window : OpenAIWindows::currentRateWindows(headers, kNow)) {
        const std::optional<QByteArray> encoded = JsonCodec::encode(window);
        TALLYVANE_FUZZ_CHECK(encoded.has_value());
        TALLYVANE_FUZZ_CHECK(JsonCodec::decode<UsageWindow>(*encoded) == window);
    }
    return 0;
}
