#pragma once

#include <QLatin1String>

namespace tallyvane {

// The names under which the application menu's commands reach the main window.
class CommandNames {
public:
    static constexpr QLatin1String kAddAccount { "Tallyvane.addAccount" };
    static constexpr QLatin1String kRefreshAccounts { "Tallyvane.refreshAccounts" };
    static constexpr QLatin1String kDeleteSelectedAccount { "Tallyvane.deleteSelectedAccount" };

    CommandNames() = delete;
};

} // namespace tallyvane
