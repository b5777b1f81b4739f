#pragma once

#include <QString>

#include <vector>

namespace tallyvane {

// One entry of the automatic-refresh interval picker.
struct RefreshIntervalChoice {
    int minutes = 0;
    QString title;
};

// The settings form's decisions, kept apart from its widgets.
class SettingsRules {
public:
    SettingsRules() = delete;

    // Every 15 minutes, every 30 minutes, every hour: the values stored are minutes.
    static const std::vector<RefreshIntervalChoice> &refreshIntervalChoices();

    // The picker's row for a stored interval, or -1 for a value only something outside the app could have written;
    // such a value is shown as no choice rather than passed off as one of the three.
    static int refreshIntervalIndex(int minutes);
};

} // namespace tallyvane
