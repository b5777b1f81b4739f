/*
 * Builds a section with a heading above a rounded box, whose first row puts the unit label at the
 * left and the caption at the right, over a trend chart. The constructor creates the child widgets
 * empty and lays them out, then hands the input to setInput. setInput fills every text and passes
 * the points to the chart only when they differ from the points the chart already holds.
 */
#include "ui/monitoring/TrendSection.h"

#include "ui/components/SectionHeading.h"
#include "ui/components/TrendChart.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

TrendSection::TrendSection(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_heading(new SectionHeading({}))
    , m_unit(Labels::plain(QString(), TextStyle::headline, Palette::text()))
    , m_caption(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_chart(new TrendChart({}))
{
    m_heading->setObjectName(QStringLiteral("heading"));
    m_unit->setObjectName(QStringLiteral("unit"));
    m_caption->setObjectName(QStringLiteral("caption"));
    m_chart->setObjectName(QStringLiteral("chart"));

    // The box is made without a parent; adding it to the stack below, which is installed on this
    // section, makes the section its parent.
    auto *box = new RoundedBox(RoundedBox::material(kBoxRadius));
    box->setObjectName(QStringLiteral("box"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_unit);
    row->addStretch(1);
    row->addWidget(m_caption);
    auto *boxStack = new QVBoxLayout(box);
    boxStack->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    boxStack->setSpacing(kBoxSpacing);
    boxStack->addLayout(row);
    boxStack->addWidget(m_chart);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSectionSpacing);
    stack->addWidget(m_heading);
    stack->addWidget(box);
    setInput(input);
}

void TrendSection::setInput(const Input &input)
{
    // The chart is rebuilt only when its points change: a refresh that brings the same history costs nothing.
    const bool pointsChanged = input.points != m_chart->input().points;
    m_input = input;
    m_heading->setInput({ input.title, input.subtitle });
    m_unit->setText(input.unitLabel);
    m_caption->setText(input.caption);
    // The comparison is against the chart's own points rather than m_input, so it also holds on
    // the first call from the constructor, when m_input has never been set.
    if (pointsChanged)
        m_chart->setInput({ input.points });
}

} // namespace tallyvane
