#pragma once

#include <QString>

#include <vector>

namespace tallyvane {

// The automatic refresh's interval: the choices the settings form offers and the value the tick uses.
class RefreshInterval {
public:
    RefreshInterval() = delete;

    struct Choice {
        int minutes = 0;
        QString title;
    };

    // The interval when none is stored, or when the stored one is not a choice.
    static constexpr int kDefaultMinutes = 30;

    // Every 15 minutes, every 30 minutes, every hour: the values stored are minutes.
    static const std::vector<Choice> &choices();

    // The choice's row for a stored interval, or -1 for a value only something outside the app could have written;
    // such a value is shown as no choice rather than passed off as one of the three.
    static int index(int minutes);

    // The minutes the tick waits: the stored value when it is one of the choices, else the default. A hand-edited 0
    // would otherwise refresh every account every tick.
    static int effectiveMinutes(int storedMinutes);
};

} // namespace tallyvane
