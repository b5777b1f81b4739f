#pragma once

#include "domain/AgentBudget.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The editor's plain-text form of an account's agent budgets: one line per budget,
// "Name|unit|short used|short limit|weekly used|weekly limit", joined by line feeds.
class AgentBudgetLines {
public:
    AgentBudgetLines() = delete;

    // Absent amounts leave their field empty; the empty list gives the empty text.
    static QString format(const std::vector<AgentBudget> &budgets);

    // Blank lines are ignored and every line and field is trimmed. Nothing when any line is malformed (not six
    // fields, an empty name, an unknown unit, or an amount that is not a number typed in the user's locale, or is
    // negative, infinite or not-a-number); an empty amount is absent. Every budget gets a fresh id.
    static std::optional<std::vector<AgentBudget>> parse(const QString &text);

    // When the first line parse refuses is refused for an amount that does not read as a number, the sentence that
    // names that line, the amount and the form numbers take; nothing otherwise.
    static std::optional<QString> unreadAmount(const QString &text);
};

} // namespace tallyvane
