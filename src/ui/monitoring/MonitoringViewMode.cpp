/*
 * Maps each view mode to its raw text and symbol name through one table indexed by the case's
 * value, and derives the title from the raw text. allCases and fromRaw are built from the same
 * rows.
 */
#include "ui/monitoring/MonitoringViewMode.h"

#include <QLocale>

namespace tallyvane {

namespace {

struct Entry {
    MonitoringViewMode value;
    const char *raw;
    const char *icon;
};

// One row per case, in declaration order, so a case indexes its own row.
constexpr Entry kEntries[] = {
    { MonitoringViewMode::cards, "cards", "rectangle.grid.1x2" },
    { MonitoringViewMode::matrix, "matrix", "tablecells" },
};

const Entry &entry(MonitoringViewMode value)
{
    // Indexing by the case's value relies on the rows being in declaration order.
    return kEntries[static_cast<int>(value)];
}

} // namespace

QString rawValue(MonitoringViewMode value)
{
    return QString::fromLatin1(entry(value).raw);
}

QString title(MonitoringViewMode value)
{
    const QString raw = rawValue(value);
    // Only the first letter is upper-cased, and the title is not translated. Example: "matrix"
    // gives "Matrix".
    return QLocale().toUpper(raw.left(1)) + raw.mid(1);
}

QString icon(MonitoringViewMode value)
{
    // The symbol name the header passes to Symbol::icon for the mode's button.
    return QString::fromLatin1(entry(value).icon);
}

template <> std::optional<MonitoringViewMode> fromRaw<MonitoringViewMode>(const QString &raw)
{
    return detail::fromRawByCases<MonitoringViewMode>(raw);
}

template <> const std::vector<MonitoringViewMode> &allCases<MonitoringViewMode>()
{
    static const std::vector<MonitoringViewMode> cases = detail::casesOfRows<MonitoringViewMode>(kEntries);
    return cases;
}

} // namespace tallyvane
