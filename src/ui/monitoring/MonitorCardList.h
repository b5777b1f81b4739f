#pragma once

#include "domain/Instant.h"
#include "ui/components/LazyList.h"
#include "ui/monitoring/OverviewRules.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tallyvane {

class MonitorCardSlot;
class ProviderAccount;
class ProviderGroupView;

// The overview's cards: a group per provider, each with the places of its accounts' cards in the order given.
//
// A new (or empty) list holds its places back: it lays them out only as its scheduler asks (those near the view first,
// the rest in quiet turns), and a block of their estimated height stands in for those not laid out yet. Tab walks the
// cards as they are drawn, from the widget given as its start.
class MonitorCardList : public QWidget, public LazyList {
    Q_OBJECT

public:
    static constexpr int kGroupSpacing = 18;

    struct Callbacks {
        std::function<void(const QUuid &)> onSelect;
    };

    MonitorCardList(QWidget *tabStart, Callbacks callbacks, QWidget *parent = nullptr);

    // The accounts in screen order, and the time their cards measure against. Places are kept per account; a made card
    // is updated in place when what it shows changed.
    void setAccounts(const AccountList &sorted, Instant now);

    // Every card place in screen order (those held back are laid out first).
    std::vector<MonitorCardSlot *> cardSlots();
    int madeCardCount() const;
    // Gives every card back and lets go of what was read for it.
    void releaseCards();

    std::vector<LazyItem *> laidItems() const override;
    bool layOutHeldBackAbove(const QWidget *page, int bottom) override;
    int layOutHeldBack(int count) override;
    bool holdsPlacesBack() const override;

private:
    // The card places laid out so far, in screen order.
    std::vector<MonitorCardSlot *> laidCardSlots() const;
    MonitorCardSlot *cardSlotFor(const std::shared_ptr<ProviderAccount> &account);
    // Lays out the places of the next `count` accounts of a group, after those it has.
    void layOutMoreCards(size_t group, int count);
    void linkTabChain(const std::vector<MonitorCardSlot *> &chain, size_t from);

    QWidget *m_tabStart;
    Callbacks m_callbacks;
    Instant m_now = 0;
    std::vector<ProviderGroupView *> m_groups;
    // Each group's accounts in screen order (the places of the first of them are laid out).
    std::vector<AccountList> m_groupAccounts;
    QHash<QUuid, MonitorCardSlot *> m_slots;
    // The card places in the order Tab walks them.
    std::vector<MonitorCardSlot *> m_tabChain;
};

} // namespace tallyvane
