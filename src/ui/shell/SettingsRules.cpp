/*
 * Keeps the picker's three entries in a function-local static, so the titles are translated once,
 * at the first call. A stored minute count is mapped back to its row by a linear search.
 */
#include "ui/shell/SettingsRules.h"

#include <QObject>

namespace tallyvane {

const std::vector<RefreshIntervalChoice> &SettingsRules::refreshIntervalChoices()
{
    static const std::vector<RefreshIntervalChoice> choices {
        { 15, QObject::tr("Every 15 minutes") },
        { 30, QObject::tr("Every 30 minutes") },
        { 60, QObject::tr("Every hour") },
    };
    return choices;
}

int SettingsRules::refreshIntervalIndex(int minutes)
{
    const auto &choices = refreshIntervalChoices();
    // For example, 30 gives row 1, while 45 matches no entry and gives -1.
    for (size_t index = 0; index < choices.size(); ++index) {
        if (choices[index].minutes == minutes)
            return static_cast<int>(index);
    }
    return -1;
}

} // namespace tallyvane
