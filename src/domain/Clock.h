#pragma once

#include "domain/Instant.h"

namespace tallyvane {

// Everything that needs "now" asks a Clock, so tests can pin time with a FixedClock.
class Clock {
public:
    virtual ~Clock();
    virtual Instant now() const = 0;
};

} // namespace tallyvane
