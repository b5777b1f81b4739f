#pragma once

#include "domain/Clock.h"

namespace tallyvane {

// A clock that only moves when told to; for tests and for injecting a known "now".
class FixedClock : public Clock {
public:
    explicit FixedClock(Instant now);

    Instant now() const override;
    void set(Instant now);
    void advance(double seconds);

private:
    Instant m_now;
};

} // namespace tallyvane
