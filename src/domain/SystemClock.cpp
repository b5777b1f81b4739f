/*
 * Reads the system wall clock as fractional seconds and shifts them by kReferenceDateUnixOffset,
 * so an Instant counts from that reference.
 */
#include "domain/SystemClock.h"

#include <chrono>

namespace tallyvane {

Instant SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const double unixSeconds = std::chrono::duration<double>(sinceEpoch).count();
    return unixSeconds - kReferenceDateUnixOffset;
}

} // namespace tallyvane
