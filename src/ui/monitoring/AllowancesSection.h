#pragma once

#include "domain/AgentBudget.h"
#include "domain/Instant.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsageWindow.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace tallyvane {

class AgentBudgetPanel;
class MetricCard;
class ModelBreakdown;
class SectionHeading;

// "Allowances": one metric card per usage window in as many columns as fit, then the model breakdown and the
// agent budgets when there are any.
class AllowancesSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumCardWidth = 280;
    static constexpr int kGridSpacing = 12;
    static constexpr int kSectionSpacing = 10;

    struct Input {
        std::vector<UsageWindow> windows;
        Instant now = 0;
        std::vector<UsageModelSummary> modelSummaries;
        std::vector<AgentBudget> agentBudgets;

        bool operator==(const Input &) const = default;
    };

    explicit AllowancesSection(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    static QString titleText();
    static QString subtitleText();
    // Columns of at least the minimum card width that fit the width, with the spacing between them; at least one.
    static int columnCount(int width);

    int columns() const { return m_columns; }
    const std::vector<MetricCard *> &cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCards();

    Input m_input;
    SectionHeading *m_heading;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    ModelBreakdown *m_breakdown;
    AgentBudgetPanel *m_budgets;
    std::vector<MetricCard *> m_cards;
    int m_columns = 1;
};

} // namespace tallyvane
