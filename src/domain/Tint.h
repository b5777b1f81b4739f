#pragma once

#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"

namespace tallyvane {

// A semantic colour: the domain names the meaning, the UI theme picks the actual QColor,
// so this layer never needs Qt Gui.
enum class Tint { green, orange, red, secondary };

Tint statusColor(SyncStatus status);
Tint healthColor(UsageHealth health);

} // namespace tallyvane
