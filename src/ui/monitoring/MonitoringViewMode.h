#pragma once

#include "domain/EnumRaw.h"

#include <QString>

namespace tallyvane {

// How the overview lays out its subscriptions; a choice of the screen while it is shown, never stored.
enum class MonitoringViewMode { cards, matrix };

QString rawValue(MonitoringViewMode value);
// The raw value with its first letter in upper case: "Cards", "Matrix".
QString title(MonitoringViewMode value);
QString icon(MonitoringViewMode value);
template <> std::optional<MonitoringViewMode> fromRaw<MonitoringViewMode>(const QString &raw);
template <> const std::vector<MonitoringViewMode> &allCases<MonitoringViewMode>();

} // namespace tallyvane
