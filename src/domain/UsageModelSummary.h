#pragma once

#include "domain/UsageHealth.h"
#include "domain/UsageWindow.h"

#include <QString>

#include <vector>

namespace tallyvane {

// The windows that belong to one model, grouped for display.
struct UsageModelSummary {
    QString modelName;
    std::vector<UsageWindow> windows;

    bool operator==(const UsageModelSummary &) const = default;

    const QString &id() const { return modelName; }

    std::vector<UsageWindow> shortTermWindows() const;
    std::vector<UsageWindow> weeklyWindows() const;
    std::vector<UsageWindow> historicalWindows() const;
    // Distinct labels in code-point order (upper case before lower case, locale ignored).
    std::vector<QString> agentLabels() const;
    // Short-term and weekly windows only.
    UsageHealth health() const;
};

} // namespace tallyvane
