/*
 * Builds one provider's group in the overview: a header row with the logo, name and a count label,
 * over a vertical layout of card slots that ends with a held-back block. setCardSlots is how slots
 * enter: it inserts each slot at its own index, so the held-back block stays last, and takes a
 * slot out of any other group's layout first. It then sizes the held-back block for the accounts
 * that have no slot yet, refreshes the count and hides the group while it has no accounts.
 */
#include "ui/monitoring/ProviderGroupView.h"

#include "ui/components/HeldBackPlaces.h"
#include "ui/components/ProviderLogo.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/OverviewRules.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tallyvane {

namespace {

constexpr int kHeaderSpacing = 8;

} // namespace

ProviderGroupView::ProviderGroupView(AIProvider provider, QWidget *parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_count(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_slotsLayout(new QVBoxLayout)
    , m_heldBack(new HeldBackPlaces)
{
    setObjectName(QStringLiteral("group_") + rawValue(provider));
    // It draws nothing of its own: growing, it has only its new part drawn.
    setAttribute(Qt::WA_StaticContents);
    auto *stack = MonitoringParts::column(this, Metrics::kLineSpacing);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("groupHeader"));
    auto *row = MonitoringParts::row(header, kHeaderSpacing);
    auto *logo = new ProviderLogo({ provider, kLogoSize });
    Labels::setColor(logo, Palette::secondaryText());
    row->addWidget(logo, 0, Qt::AlignVCenter);
    auto *name = Labels::plain(displayName(provider), TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    name->setObjectName(QStringLiteral("groupName"));
    row->addWidget(name, 0, Qt::AlignVCenter);
    m_count->setObjectName(QStringLiteral("groupCount"));
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(header);
    m_slotsLayout->setContentsMargins(0, 0, 0, 0);
    m_slotsLayout->setSpacing(Metrics::kLineSpacing);
    // Added before any slot: every slot is later inserted at its own index, in front of this
    // block, so it stays last.
    m_slotsLayout->addWidget(m_heldBack);
    stack->addLayout(m_slotsLayout);
}

void ProviderGroupView::setCardSlots(const std::vector<MonitorCardSlot *> &cardSlots, int accountCount)
{
    if (cardSlots != m_slots) {
        // Places laid out after those already here are only added; any other change lays the list out anew.
        const bool appended
            = cardSlots.size() > m_slots.size() && std::equal(m_slots.begin(), m_slots.end(), cardSlots.begin());
        // removeWidget only takes the slots out of the layout; the loop below puts the new list
        // back from index 0, in its new order.
        if (!appended) {
            for (MonitorCardSlot *slot : m_slots)
                m_slotsLayout->removeWidget(slot);
        }
        // E.g. old [a, b] and new [a, b, c]: appended, so the loop starts at 2 and inserts only c,
        // at index 2, ahead of the held-back block.
        for (size_t index = appended ? m_slots.size() : 0; index < cardSlots.size(); ++index) {
            MonitorCardSlot *slot = cardSlots[index];
            // A slot that belonged to another group leaves that group's layout when it is added here.
            if (auto *old = qobject_cast<ProviderGroupView *>(slot->parentWidget()); old && old != this)
                old->m_slotsLayout->removeWidget(slot);
            // Before the held-back block, which stays last.
            m_slotsLayout->insertWidget(int(index), slot);
            // A reparented widget stays hidden until it is shown explicitly.
            slot->show();
        }
        m_slots = cardSlots;
    }
    // Never below the slot count, so the held-back count is never negative: 7 accounts with 4
    // slots hold back 3 places; 3 accounts with 5 slots give 5 and hold back none.
    m_accountCount = std::max(accountCount, int(cardSlots.size()));
    m_heldBack->setPlaces(
        m_accountCount - int(m_slots.size()), MonitorCardSlot::estimatedHeight(), m_slotsLayout->spacing());
    m_count->setText(OverviewRules::subscriptionCountText(m_accountCount));
    // Hidden when there are neither accounts nor slots.
    setVisible(m_accountCount > 0);
}

} // namespace tallyvane
