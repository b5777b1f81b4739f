#pragma once

#include "domain/AgentBudget.h"
#include "domain/UsageWindow.h"

#include <optional>

namespace tallyvane::test {

// A window of one model's breakdown, named after its horizon.
inline UsageWindow modelWindow(UsageHorizon horizon, std::optional<double> used,
    std::optional<double> limit = std::nullopt, UsageUnit unit = UsageUnit::requests,
    std::optional<QString> agent = std::nullopt)
{
    UsageWindow window;
    window.id = rawValue(horizon) + QString::number(used.value_or(-1));
    window.title = title(horizon);
    window.unit = unit;
    window.horizon = horizon;
    window.used = used;
    window.limit = limit;
    window.agentLabel = agent;
    return window;
}

// A budget of 12 / 50 short-term and 100 / 400 weekly requests, healthy on both.
inline AgentBudget researchBudget()
{
    AgentBudget budget;
    budget.name = QStringLiteral("Research agent");
    budget.unit = UsageUnit::requests;
    budget.shortUsed = 12;
    budget.shortLimit = 50;
    budget.weeklyUsed = 100;
    budget.weeklyLimit = 400;
    return budget;
}

} // namespace tallyvane::test
