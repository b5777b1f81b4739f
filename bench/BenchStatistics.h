#pragma once

#include <algorithm>
#include <vector>

namespace tallyvane::bench {

// The middle value of a set of timings (the upper one of the two middle values of an even count), so a few runs
// slowed by the rest of a busy machine do not move it; 0 for no values.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace tallyvane::bench
