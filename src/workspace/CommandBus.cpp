/*
 * Gives the process one CommandBus and turns a posted command name into the matching signal.
 */
#include "workspace/CommandBus.h"

#include "domain/CommandNames.h"

namespace tallyvane {

CommandBus &CommandBus::instance()
{
    // A function-local static, built on first use.
    static CommandBus bus;
    return bus;
}

void CommandBus::post(const QString &name)
{
    if (name == CommandNames::kAddAccount)
        emit addAccount();
    else if (name == CommandNames::kRefreshAccounts)
        emit refreshAccounts();
    else if (name == CommandNames::kDeleteSelectedAccount)
        emit deleteSelectedAccount();
}

} // namespace tallyvane
