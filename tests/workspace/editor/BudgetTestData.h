#pragma once

#include "domain/AgentBudget.h"

#include <QString>

#include <optional>

namespace tallyvane::test {

// A budget with every field the editor's lines carry; the id is the fresh one a new budget gets.
inline AgentBudget budget(const QString &name, UsageUnit unit, std::optional<double> shortUsed,
    std::optional<double> shortLimit, std::optional<double> weeklyUsed, std::optional<double> weeklyLimit)
{
    AgentBudget result;
    result.name = name;
    result.unit = unit;
    result.shortUsed = shortUsed;
    result.shortLimit = shortLimit;
    result.weeklyUsed = weeklyUsed;
    result.weeklyLimit = weeklyLimit;
    return result;
}

} // namespace tallyvane::test
