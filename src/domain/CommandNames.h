#pragma once

#include <QLatin1String>

namespace tallyvane {

// The fixed names of the application menu's three account commands. Each window's actions call that window's
// controller directly, so a command acts in the one window it was given in; nothing is posted under these names.
class CommandNames {
public:
    static constexpr QLatin1String kAddAccount { "Tallyvane.addAccount" };
    static constexpr QLatin1String kRefreshAccounts { "Tallyvane.refreshAccounts" };
    static constexpr QLatin1String kDeleteSelectedAccount { "Tallyvane.deleteSelectedAccount" };

    CommandNames() = delete;
};

} // namespace tallyvane
