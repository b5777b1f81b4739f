/*
 * Shows the allowances: a heading, a grid of MetricCards, the model breakdown and the agent
 * budgets. setInput keeps m_cards in step with the windows, reusing cards by position, then calls
 * placeCards to arrange them in m_columns columns. resizeEvent re-places the cards only when the
 * new width changes the column count. The breakdown and budget panels always exist and are hidden
 * while their lists are empty.
 */
#include "ui/monitoring/AllowancesSection.h"

#include "ui/components/AgentBudgetPanel.h"
#include "ui/components/MetricCard.h"
#include "ui/components/ModelBreakdown.h"
#include "ui/components/SectionHeading.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tallyvane {

AllowancesSection::AllowancesSection(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_heading(new SectionHeading({ titleText(), subtitleText() }))
    , m_grid(new QWidget)
    , m_gridLayout(new QGridLayout(m_grid))
    , m_breakdown(new ModelBreakdown({}))
    , m_budgets(new AgentBudgetPanel({}))
{
    m_heading->setObjectName(QStringLiteral("heading"));
    m_grid->setObjectName(QStringLiteral("grid"));
    m_breakdown->setObjectName(QStringLiteral("modelBreakdown"));
    m_budgets->setObjectName(QStringLiteral("agentBudgets"));
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(kGridSpacing);
    m_gridLayout->setVerticalSpacing(kGridSpacing);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSectionSpacing);
    stack->addWidget(m_heading);
    stack->addWidget(m_grid);
    stack->addWidget(m_breakdown);
    stack->addWidget(m_budgets);
    setInput(input);
}

QString AllowancesSection::titleText()
{
    return tr("Allowances");
}

QString AllowancesSection::subtitleText()
{
    return tr("Used, remaining, and reset timing are shown in the provider's native units.");
}

int AllowancesSection::columnCount(int width)
{
    // n cards need n·280 + (n−1)·12 pixels, so one spacing is added to the width before dividing.
    // For example, 600 gives 612 / 292 = 2 columns, 864 gives 876 / 292 = 3, and 200 gives 0,
    // which is raised to 1.
    return std::max(1, (width + kGridSpacing) / (kMinimumCardWidth + kGridSpacing));
}

void AllowancesSection::setInput(const Input &input)
{
    m_input = input;
    // Cards are reused in window order; only a longer list makes new ones and a shorter one drops the rest.
    const size_t count = input.windows.size();
    // Extra cards are taken from the back, removed from the grid and hidden at once, and deleted
    // later by the event loop.
    while (m_cards.size() > count) {
        MetricCard *card = m_cards.back();
        m_cards.pop_back();
        m_gridLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    for (size_t index = 0; index < count; ++index) {
        // Each card gets its own window and the section's shared now.
        const MetricCard::Input cardInput { input.windows[index], input.now };
        if (index < m_cards.size()) {
            m_cards[index]->setInput(cardInput);
            continue;
        }
        // New cards are not put in the grid here; placeCards adds them, and adding them to the
        // grid's layout also gives them their parent.
        auto *card = new MetricCard(cardInput);
        card->setObjectName(QStringLiteral("metricCard"));
        m_cards.push_back(card);
    }
    m_grid->setVisible(count > 0);
    // Called on every update, even when the column count is unchanged, so new cards get a cell and
    // removed ones leave no gap.
    placeCards();

    m_breakdown->setVisible(!input.modelSummaries.empty());
    if (!input.modelSummaries.empty())
        m_breakdown->setInput({ input.modelSummaries });
    m_budgets->setVisible(!input.agentBudgets.empty());
    if (!input.agentBudgets.empty())
        m_budgets->setInput({ input.agentBudgets });
}

void AllowancesSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize that keeps the same column count leaves the cards in their cells.
    if (columnCount(event->size().width()) != m_columns)
        placeCards();
}

void AllowancesSection::placeCards()
{
    m_columns = columnCount(width());
    for (MetricCard *card : m_cards)
        m_gridLayout->removeWidget(card);
    // QGridLayout does not reduce its column count, so after a drop from 3 columns to 2, column 2
    // would keep its stretch unless every column is reset first.
    for (int column = 0; column < m_gridLayout->columnCount(); ++column)
        m_gridLayout->setColumnStretch(column, 0);
    for (size_t index = 0; index < m_cards.size(); ++index) {
        const int position = static_cast<int>(index);
        // Cards fill rows left to right. With 5 cards in 2 columns they land at (0,0), (0,1),
        // (1,0), (1,1) and (2,0).
        m_gridLayout->addWidget(m_cards[index], position / m_columns, position % m_columns);
    }
    // Equal columns, so a lone card in the last row keeps the width of the cards above it.
    for (int column = 0; column < m_columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
}

} // namespace tallyvane
