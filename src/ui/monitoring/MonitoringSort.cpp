/*
 * Maps each sort case to its stored raw text and a translated title through one table, indexed
 * directly by the case's value. allCases and fromRaw are built from the same rows, so adding a
 * case means adding its row in declaration order.
 */
#include "ui/monitoring/MonitoringSort.h"

#include <QCoreApplication>

namespace tallyvane {

namespace {

struct Entry {
    MonitoringSort value;
    const char *raw;
    const char *title;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { MonitoringSort::attention, "attention", QT_TRANSLATE_NOOP("MonitoringSort", "Attention first") },
    { MonitoringSort::nextReset, "nextReset", QT_TRANSLATE_NOOP("MonitoringSort", "Next reset") },
    { MonitoringSort::name, "name", QT_TRANSLATE_NOOP("MonitoringSort", "Name") },
};

const Entry &entry(MonitoringSort value)
{
    // Indexing by the case's value relies on the rows being in declaration order.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(MonitoringSort value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(MonitoringSort value)
{
    // The context must match the one in QT_TRANSLATE_NOOP, or the marked titles are not found in
    // the translations.
    return QCoreApplication::translate("MonitoringSort", entry(value).title);
}

template <> std::optional<MonitoringSort> fromRaw<MonitoringSort>(const QString &raw)
{
    return detail::fromRawByCases<MonitoringSort>(raw);
}

template <> const std::vector<MonitoringSort> &allCases<MonitoringSort>()
{
    // Built once on first use and returned by reference afterwards.
    static const std::vector<MonitoringSort> cases = detail::casesOfRows<MonitoringSort>(kEntries);
    return cases;
}

} // namespace tallyvane
