#include "ui/monitoring/AttentionRowSlot.h"

#include "ui/monitoring/AttentionRowView.h"

#include <QVBoxLayout>

namespace tallyvane {

AttentionRowSlot::AttentionRowSlot(const OverviewRules::AttentionRow &input, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attentionRowSlot"));
    // No layout until the row is made: an unmade place is only a height, and hundreds of them start with the window.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFixedHeight(estimatedHeight());
    setInput(input);
}

void AttentionRowSlot::setInput(const OverviewRules::AttentionRow &input)
{
    if (m_row && !(m_row->input() == input))
        m_row->setInput(input);
    m_input = input;
    setAccessibleName(input.displayName);
    setAccessibleDescription(AttentionRowView::accessibleDescriptionFor(input));
}

void AttentionRowSlot::makeRow()
{
    if (m_row)
        return;
    m_row = new AttentionRowView(m_input);
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_row);
    // Shown now rather than on the next turn of the event loop, so the real height counts at once.
    m_row->show();
}

int AttentionRowSlot::estimatedHeight()
{
    // Measured on the first use, once the theme's fonts are in place; every row uses the same fonts.
    static const int height = [] {
        const AttentionRowView sample(
            { QUuid(), AIProvider::openAI, QStringLiteral("Account"), QStringLiteral("Stale"), UsageHealth::watch });
        return sample.sizeHint().height();
    }();
    return height;
}

} // namespace tallyvane
