#pragma once

#include "domain/UsageHealth.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>

namespace tallyvane {

// An operator-entered budget for one agent over a short-term and a weekly horizon.
struct AgentBudget {
    // Budgets built in memory get a fresh random id; stored ones must carry theirs.
    QString id = newId();
    QString name;
    UsageUnit unit = UsageUnit::messages;
    std::optional<double> shortUsed;
    std::optional<double> shortLimit;
    std::optional<double> weeklyUsed;
    std::optional<double> weeklyLimit;

    bool operator==(const AgentBudget &) const = default;

    // Each used/limit pair judged like a window; pairs without a usable limit are ignored.
    UsageHealth health() const;

    // 36-character upper-case UUID text.
    static QString newId();
};

} // namespace tallyvane
