#include "ui/monitoring/MonitorCardSlot.h"

#include "store/ProviderAccount.h"
#include "ui/components/ReaderText.h"
#include "ui/monitoring/OverviewRules.h"
#include "ui/monitoring/SubscriptionMonitorCard.h"
#include "ui/theme/Metrics.h"

namespace tallyvane {

namespace {

// The height of the card made last: cards of one store are mostly alike, so a new place starts close to its card.
int lastCardHeight = MonitorCardSlot::kEstimatedHeight;

} // namespace

MonitorCardSlot::MonitorCardSlot(QWidget *parent)
    : LazyPlace(lastCardHeight, parent, Metrics::kCardRadius, SizedByOwner {})
{
    setObjectName(QStringLiteral("cardSlot"));
    setAccessibleDescription(tr("Open subscription details"));
}

MonitorCardSlot::~MonitorCardSlot()
{
    letGoOfData();
}

int MonitorCardSlot::estimatedHeight()
{
    return lastCardHeight;
}

void MonitorCardSlot::setAccount(std::shared_ptr<ProviderAccount> account, Instant now)
{
    if (account != m_account)
        letGoOfData();
    m_account = std::move(account);
    m_now = now;
    m_id = m_account->id();
    ReaderText::setName(this,
        OverviewRules::accountAccessibleName(
            m_account->displayName(), m_account->pulse(now), m_account->effectiveSyncStatus(now)));
    discardPrepared();
    if (SubscriptionMonitorCard *shown = card()) {
        const SubscriptionMonitorCard::Input input = SubscriptionMonitorCard::Input::from(*m_account, now);
        m_readAccount = true;
        if (!(input == shown->input())) {
            shown->setInput(input);
            contentChanged();
        }
    }
}

void MonitorCardSlot::contentMade()
{
    // Only a place laid out in a shown list has its real width.
    if (isVisible())
        lastCardHeight = heightForWidth(width());
}

SubscriptionMonitorCard *MonitorCardSlot::card() const
{
    return static_cast<SubscriptionMonitorCard *>(contentWidget());
}

QWidget *MonitorCardSlot::createContent()
{
    if (!m_account)
        return nullptr;
    // In parts: the overview makes cards ahead of view a part per turn, so no wheel step waits for a whole card.
    m_readAccount = true;
    return new SubscriptionMonitorCard(
        SubscriptionMonitorCard::Input::from(*m_account, m_now), SubscriptionMonitorCard::InParts {});
}

void MonitorCardSlot::letGoOfData()
{
    if (m_readAccount && m_account) {
        m_account->releaseTrends();
        m_account->releaseSnapshot();
    }
    m_readAccount = false;
}

bool MonitorCardSlot::partsLeft(const QWidget *content) const
{
    return static_cast<const SubscriptionMonitorCard *>(content)->hasPartsLeft();
}

void MonitorCardSlot::buildNextPart(QWidget *content)
{
    static_cast<SubscriptionMonitorCard *>(content)->buildNextPart();
}

} // namespace tallyvane
