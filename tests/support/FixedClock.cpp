/*
 * Holds a fixed instant that moves only through set() or through advance(), which adds seconds.
 */
#include "support/FixedClock.h"

namespace tallyvane {

FixedClock::FixedClock(Instant now)
    : m_now(now)
{
}

Instant FixedClock::now() const
{
    return m_now;
}

void FixedClock::set(Instant now)
{
    m_now = now;
}

void FixedClock::advance(double seconds)
{
    m_now += seconds;
}

} // namespace tallyvane
