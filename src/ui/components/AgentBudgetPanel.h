#pragma once

#include "domain/AgentBudget.h"
#include "ui/components/BreakdownPanel.h"

#include <vector>

namespace tallyvane {

// One line per operator-entered agent budget: its health, its name, and its short-term and weekly figures.
class AgentBudgetPanel : public BreakdownPanel {
    Q_OBJECT

public:
    struct Input {
        std::vector<AgentBudget> budgets;
    };

    explicit AgentBudgetPanel(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString headerText();
    static QString footnoteText();

private:
    QWidget *makeLine(const AgentBudget &budget);

    Input m_input;
};

} // namespace tallyvane
