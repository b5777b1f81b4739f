#pragma once

namespace tallyvane {

// A moment in time: exact seconds since 2001-01-01 00:00:00 UTC. This is both
// the stored and the JSON form, so it never passes through QDateTime's
// milliseconds on its way to or from disk.
using Instant = double;

} // namespace tallyvane
