/*
 * Keeps the fixed list of refresh choices, built once, and maps a stored minute count either to
 * its row or to the minutes the tick actually waits.
 */
#include "domain/RefreshInterval.h"

#include <QObject>

namespace tallyvane {

const std::vector<RefreshInterval::Choice> &RefreshInterval::choices()
{
    // Titles pass through QObject::tr on the first call, so they use whichever translator is
    // installed at that moment.
    static const std::vector<Choice> choices {
        { 15, QObject::tr("Every 15 minutes") },
        { 30, QObject::tr("Every 30 minutes") },
        { 60, QObject::tr("Every hour") },
    };
    return choices;
}

int RefreshInterval::index(int minutes)
{
    const auto &all = choices();
    for (size_t row = 0; row < all.size(); ++row) {
        if (all[row].minutes == minutes)
            return static_cast<int>(row);
    }
    return -1;
}

int RefreshInterval::effectiveMinutes(int storedMinutes)
{
    for (const Choice &choice : choices()) {
        if (choice.minutes == storedMinutes)
            return choice.minutes;
    }
    // For example, a stored 0 or 45 gives 30.
    return kDefaultMinutes;
}

} // namespace tallyvane
