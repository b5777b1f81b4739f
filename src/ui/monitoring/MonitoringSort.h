#pragma once

#include "domain/EnumRaw.h"

#include <QString>

namespace tallyvane {

// The order of the overview's subscriptions; a choice of the screen while it is shown, never stored.
enum class MonitoringSort { attention, nextReset, name };

QString rawValue(MonitoringSort value);
QString title(MonitoringSort value);
template <> std::optional<MonitoringSort> fromRaw<MonitoringSort>(const QString &raw);
template <> const std::vector<MonitoringSort> &allCases<MonitoringSort>();

} // namespace tallyvane
