#pragma once

#include "domain/Instant.h"
#include "ui/components/ContentButton.h"
#include "ui/components/LazyPlace.h"

#include <QUuid>

#include <memory>

namespace tallyvane {

class ProviderAccount;
class SubscriptionMonitorCard;

// The overview's place for one account's monitor card, and the button that opens the account. The card itself
// exists only while the place is in or near view (the overview makes and releases it); the place keeps the card's
// measured height, or an estimate until the card was first made.
//
// A card copies what it draws from the account, so the trends and the whole snapshot the account read for it are let
// go once the card is released: they go back to the store rather than stay in memory for every account scrolled past.
class MonitorCardSlot : public LazyPlace<ContentButton> {
    Q_OBJECT

public:
    static constexpr int kEstimatedHeight = 320;

    explicit MonitorCardSlot(QWidget *parent = nullptr);
    ~MonitorCardSlot() override;

    // The height a new place starts with: that of the card made last (cards of one store are mostly alike).
    static int estimatedHeight();

    // Updates a made card in place (only when what it shows changed); an unmade one just keeps the account.
    void setAccount(std::shared_ptr<ProviderAccount> account, Instant now);
    QUuid accountID() const { return m_id; }

    bool hasCard() const { return hasContent(); }
    SubscriptionMonitorCard *card() const;
    void makeCard() { makeContent(); }
    // Releases the card and lets go of the account's trends read for it.
    void releaseCard() { releaseContent(); }

    bool preparesAhead() const override { return true; }

protected:
    void letGoOfData() override;
    QWidget *createContent() override;
    void contentMade() override;
    bool partsLeft(const QWidget *content) const override;
    void buildNextPart(QWidget *content) override;
    bool holdsData() const override { return m_readAccount; }

private:
    std::shared_ptr<ProviderAccount> m_account;
    QUuid m_id;
    Instant m_now = 0;
    // Whether a card's input was read from the account since the place last let go of what it read.
    bool m_readAccount = false;
};

} // namespace tallyvane
