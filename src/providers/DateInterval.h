#pragma once

#include "domain/Instant.h"

namespace tallyvane {

// A span of time from start to end, both instants.
struct DateInterval {
    Instant start = 0.0;
    Instant end = 0.0;

    bool operator==(const DateInterval &) const = default;
};

} // namespace tallyvane
