#pragma once

#include "domain/Clock.h"

namespace tallyvane {

// The real wall-clock time, with sub-millisecond precision.
class SystemClock : public Clock {
public:
    Instant now() const override;
};

} // namespace tallyvane
