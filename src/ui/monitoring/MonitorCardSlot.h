#pragma once

#include "domain/Instant.h"
#include "ui/components/ContentButton.h"

#include <QUuid>

#include <memory>

namespace tallyvane {

class ProviderAccount;
class SubscriptionMonitorCard;

// The overview's place for one account's monitor card, and the button that opens the account. The card itself is
// made only once the place scrolls into view; until then the place keeps an estimated height.
class MonitorCardSlot : public ContentButton {
    Q_OBJECT

public:
    static constexpr int kEstimatedHeight = 320;

    explicit MonitorCardSlot(QWidget *parent = nullptr);

    // Updates a made card in place (only when what it shows changed); an unmade one just keeps the account.
    void setAccount(std::shared_ptr<ProviderAccount> account, Instant now);
    QUuid accountID() const { return m_id; }

    bool hasCard() const { return m_card != nullptr; }
    SubscriptionMonitorCard *card() const { return m_card; }
    void makeCard();

private:
    std::shared_ptr<ProviderAccount> m_account;
    QUuid m_id;
    Instant m_now = 0;
    SubscriptionMonitorCard *m_card = nullptr;
};

} // namespace tallyvane
