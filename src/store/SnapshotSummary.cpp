/*
 * Builds an account's summary and stores it in a fixed binary layout, written with PackedWriter
 * and read back with PackedReader. `of` takes the source, next reset and monitor health from a
 * snapshot, plus the used amount of its first billing window counted in dollars. `encode` writes
 * the format tag, a presence flag and then each field in order. `decode` reads the same order and
 * rejects a wrong tag, an out-of-range flag or index, short input or trailing bytes.
 */
#include "store/SnapshotSummary.h"

#include "store/PackedValues.h"

#include <cmath>

namespace tallyvane {

namespace {

constexpr quint32 kSummaryFormat = 0x53554d31; // "SUM1"

// An optional is stored as a 0 or 1 flag followed by a double, which is written as 0.0 when
// absent. Each optional therefore takes the same number of bytes either way.
void putOptional(PackedWriter &writer, const std::optional<double> &value)
{
    writer.put(static_cast<quint32>(value ? 1 : 0));
    writer.put(value.value_or(0.0));
}

bool getOptional(PackedReader &reader, std::optional<double> &value)
{
    quint32 present = 0;
    double number = 0.0;
    // A flag above 1 is rejected as malformed rather than read as present.
    if (!reader.get(present) || present > 1 || !reader.get(number))
        return false;
    value = present ? std::optional<double>(number) : std::nullopt;
    return true;
}

template <typename E> bool getCase(PackedReader &reader, E &value)
{
    quint32 index = 0;
    // Enumerations are stored as their index in `allCases`, so reordering `allCases` changes what
    // stored bytes mean.
    if (!reader.get(index) || index >= allCases<E>().size())
        return false;
    value = allCases<E>()[index];
    return true;
}

template <typename E> quint32 caseIndex(E value)
{
    const auto &cases = allCases<E>();
    for (size_t index = 0; index < cases.size(); ++index) {
        if (cases[index] == value)
            return static_cast<quint32>(index);
    }
    // A value not found in `allCases` is written as index 0.
    return 0;
}

} // namespace

SnapshotSummary SnapshotSummary::of(const UsageSnapshot &snapshot)
{
    SnapshotSummary summary;
    summary.source = snapshot.source;
    summary.nextReset = snapshot.nextReset();
    summary.monitorHealth = snapshot.monitorHealth();
    for (const UsageWindow &window : snapshot.billingWindows()) {
        if (window.unit != UsageUnit::dollars)
            continue;
        summary.hasSpend = true;
        summary.spendUsed = window.used;
        break;
    }
    return summary;
}

QByteArray SnapshotSummary::encode(const std::optional<SnapshotSummary> &summary)
{
    PackedWriter writer;
    writer.put(kSummaryFormat);
    writer.put(static_cast<quint32>(summary ? 1 : 0));
    if (summary) {
        writer.put(caseIndex(summary->source));
        putOptional(writer, summary->nextReset);
        writer.put(caseIndex(summary->monitorHealth));
        writer.put(static_cast<quint32>(summary->hasSpend ? 1 : 0));
        putOptional(writer, summary->spendUsed);
    }
    return writer.take();
}

std::optional<std::optional<SnapshotSummary>> SnapshotSummary::decode(const QByteArray &bytes)
{
    PackedReader reader(bytes);
    quint32 format = 0;
    quint32 present = 0;
    if (!reader.get(format) || format != kSummaryFormat || !reader.get(present) || present > 1)
        return std::nullopt;
    if (!present) {
        // An absent summary must end right after its flag. The result is then an outer optional
        // that holds an empty inner one.
        if (!reader.atEnd())
            return std::nullopt;
        return std::optional<SnapshotSummary>();
    }
    SnapshotSummary summary;
    quint32 hasSpend = 0;
    if (!getCase(reader, summary.source) || !getOptional(reader, summary.nextReset)
        || !getCase(reader, summary.monitorHealth) || !reader.get(hasSpend) || hasSpend > 1
        || !getOptional(reader, summary.spendUsed) || !reader.atEnd())
        return std::nullopt;
    summary.hasSpend = hasSpend == 1;
    return std::optional<SnapshotSummary>(summary);
}

} // namespace tallyvane
