/*
 * Fills the shared breakdown panel with one line per agent budget. setInput rebuilds every line
 * from scratch through makeLine, then gives every short figure one shared width and every weekly
 * figure another, so the figures line up. makeLine names those figures "short" and "week", and
 * setInput finds them again by those names.
 */
#include "ui/components/AgentBudgetPanel.h"

#include "ui/components/AgentBudgetMetric.h"
#include "ui/components/PulseDot.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Metrics.h"

#include <QHBoxLayout>

#include <algorithm>
#include <vector>

namespace tallyvane {

AgentBudgetPanel::AgentBudgetPanel(const Input &input, QWidget *parent)
    : BreakdownPanel(parent)
{
    setInput(input);
}

QString AgentBudgetPanel::headerText()
{
    return tr("Manual agent budgets");
}

QString AgentBudgetPanel::footnoteText()
{
    return tr("Operator-entered budgets; they are not provider-reported limits.");
}

void AgentBudgetPanel::setInput(const Input &input)
{
    m_input = input;
    setHeader(QStringLiteral("person.3.fill"), headerText());
    setFootnote(footnoteText());
    clearLines();
    // Index 0 collects the short figures, index 1 the weekly ones, one entry per budget.
    std::vector<QWidget *> columns[2];
    for (const AgentBudget &budget : input.budgets) {
        QWidget *line = makeLine(budget);
        // The lookup relies on the object names makeLine gives; renaming either figure there
        // breaks it.
        columns[0].push_back(line->findChild<QWidget *>(QStringLiteral("short")));
        columns[1].push_back(line->findChild<QWidget *>(QStringLiteral("week")));
        addLine(line);
    }
    // The short and weekly figures line up down the panel: each column is as wide as its widest figure.
    for (const std::vector<QWidget *> &column : columns) {
        // E.g. short figures 40 and 55 pixels wide both become 55. With no budgets both columns
        // are empty and nothing is sized.
        int width = 0;
        for (const QWidget *metric : column)
            width = std::max(width, metric->sizeHint().width());
        for (QWidget *metric : column)
            metric->setFixedWidth(width);
    }
}

QWidget *AgentBudgetPanel::makeLine(const AgentBudget &budget)
{
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("line"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Metrics::kRowSpacing);
    auto *dot = new PulseDot(PulseDot::Input { budget.health() });
    dot->setObjectName(QStringLiteral("pulse"));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    // Only the name has a stretch factor, so a long name is cut while the figures keep their
    // width.
    row->addWidget(makeName(budget.name), 1, Qt::AlignVCenter);
    auto *shortTerm
        = new AgentBudgetMetric({ QStringLiteral("Short"), budget.shortUsed, budget.shortLimit, budget.unit });
    shortTerm->setObjectName(QStringLiteral("short"));
    auto *weekly
        = new AgentBudgetMetric({ QStringLiteral("Week"), budget.weeklyUsed, budget.weeklyLimit, budget.unit });
    weekly->setObjectName(QStringLiteral("week"));
    row->addWidget(shortTerm, 0, Qt::AlignVCenter);
    row->addWidget(weekly, 0, Qt::AlignVCenter);
    return line;
}

} // namespace tallyvane
