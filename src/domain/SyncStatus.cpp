/*
 * Maps each SyncStatus case to its stored raw string and its shown title through one table whose
 * rows follow the enum's declaration order. The shared EnumRaw helpers parse raw strings and list
 * the cases from the same table.
 */
#include "domain/SyncStatus.h"

namespace tallyvane {

namespace {

struct Entry {
    SyncStatus value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { SyncStatus::current, "current", "Current" },
    { SyncStatus::stale, "stale", "Stale" },
    { SyncStatus::partial, "partial", "Partial" },
    { SyncStatus::offline, "offline", "Offline" },
    { SyncStatus::unauthorized, "unauthorized", "Unauthorized" },
    { SyncStatus::unsupported, "unsupported", "Unsupported" },
    { SyncStatus::rateLimited, "rateLimited", "Rate limited" },
    { SyncStatus::needsAttention, "needsAttention", "Needs attention" },
};

const Entry &entry(SyncStatus value)
{
    // The cast is a valid index only while kEntries lists every case, in declaration order.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(SyncStatus value)
{
    // Raw strings are plain ASCII and are read as Latin-1; titles are read as UTF-8.
    return QString::fromLatin1(entry(value).raw);
}

QString title(SyncStatus value)
{
    return QString::fromUtf8(entry(value).title);
}

template <> std::optional<SyncStatus> fromRaw<SyncStatus>(const QString &raw)
{
    return detail::fromRawByCases<SyncStatus>(raw);
}

template <> const std::vector<SyncStatus> &allCases<SyncStatus>()
{
    // Built on the first call and kept for the life of the process.
    static const std::vector<SyncStatus> cases = detail::casesOfRows<SyncStatus>(kEntries);
    return cases;
}

} // namespace tallyvane
