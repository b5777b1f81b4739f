#include "ui/monitoring/AttentionRowSlot.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/components/ReaderText.h"
#include "ui/monitoring/AttentionRowView.h"

namespace tallyvane {

AttentionRowSlot::AttentionRowSlot(const OverviewRules::AttentionRow &input, QWidget *parent)
    : LazyPlace(estimatedHeight(), parent)
{
    // The place says the row once, made or not: its name and status, not again through the row's own labels.
    AccessibleRoles::setKind(this, AccessibleRoles::Kind::summary);
    setObjectName(QStringLiteral("attentionRowSlot"));
    setInput(input);
}

void AttentionRowSlot::setInput(const OverviewRules::AttentionRow &input)
{
    if (AttentionRowView *shown = row(); shown && !(shown->input() == input)) {
        shown->setInput(input);
        contentChanged();
    }
    if (!(input == m_input))
        discardPrepared();
    m_input = input;
    ReaderText::setName(this, input.displayName);
    ReaderText::setDescription(this, AttentionRowView::accessibleDescriptionFor(input));
}

AttentionRowView *AttentionRowSlot::row() const
{
    return static_cast<AttentionRowView *>(contentWidget());
}

QWidget *AttentionRowSlot::createContent()
{
    return new AttentionRowView(m_input);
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
