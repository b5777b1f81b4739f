#pragma once

#include "domain/Instant.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>

namespace tallyvane {

// One dated value of a usage or spend history.
struct UsagePoint {
    Instant date = 0.0;
    double value = 0.0;
    UsageUnit unit = UsageUnit::messages;
    std::optional<QString> modelName;
    std::optional<QString> agentLabel;

    bool operator==(const UsagePoint &) const = default;

    // A point is identified in lists by its date.
    Instant id() const { return date; }
};

} // namespace tallyvane
