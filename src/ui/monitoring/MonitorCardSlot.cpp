#include "ui/monitoring/MonitorCardSlot.h"

#include "store/ProviderAccount.h"
#include "ui/monitoring/SubscriptionMonitorCard.h"
#include "ui/theme/Metrics.h"

namespace tallyvane {

MonitorCardSlot::MonitorCardSlot(QWidget *parent)
    : ContentButton(Metrics::kCardRadius, parent)
{
    setObjectName(QStringLiteral("cardSlot"));
    setAccessibleDescription(tr("Open subscription details"));
    setFixedHeight(kEstimatedHeight);
}

void MonitorCardSlot::setAccount(std::shared_ptr<ProviderAccount> account, Instant now)
{
    m_account = std::move(account);
    m_now = now;
    m_id = m_account->id();
    setAccessibleName(m_account->displayName());
    if (m_card)
        m_card->setInput(SubscriptionMonitorCard::Input::from(*m_account, now));
}

void MonitorCardSlot::makeCard()
{
    if (m_card || !m_account)
        return;
    m_card = new SubscriptionMonitorCard(SubscriptionMonitorCard::Input::from(*m_account, m_now));
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setContent(m_card);
}

} // namespace tallyvane
