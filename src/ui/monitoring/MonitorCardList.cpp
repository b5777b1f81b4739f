/*
 * Builds and keeps the overview's column of account cards: one ProviderGroupView per provider,
 * each holding MonitorCardSlot places that are looked up by account id in m_slots and reused
 * across updates. setAccounts splits the sorted accounts by provider and decides how many places
 * each group keeps laid out. It deletes the places of accounts that drop out, hands each group its
 * leading places, and relinks Tab order. The LazyList overrides grow groups later through
 * layOutMoreCards, which reads m_groupAccounts by group index, so setAccounts has to run before
 * any of them.
 */
#include "ui/monitoring/MonitorCardList.h"

#include "store/ProviderAccount.h"
#include "ui/components/HeldBackPlaces.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/ProviderGroupView.h"

#include <QBoxLayout>

#include <algorithm>
#include <set>

namespace tallyvane {

MonitorCardList::MonitorCardList(QWidget *tabStart, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_tabStart(tabStart)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("cards"));
    auto *groups = MonitoringParts::column(this, kGroupSpacing);
    // Groups are made once, in provider case order, and reused by every setAccounts call; they
    // start hidden, so laidCardSlots skips them until they are shown.
    for (AIProvider provider : allCases<AIProvider>()) {
        auto *group = new ProviderGroupView(provider);
        group->setVisible(false);
        m_groups.push_back(group);
        groups->addWidget(group);
    }
}

void MonitorCardList::setAccounts(const AccountList &sorted, Instant now)
{
    m_now = now;
    const std::vector<OverviewRules::ProviderGroup> groups = OverviewRules::providerGroups(sorted);
    // Cards laid out in full lay out new accounts at once; while some are held back (or there are none), a group
    // keeps as many laid out as it had, the first of its new order.
    const bool holdingBack = m_slots.isEmpty() || holdsPlacesBack();
    // A provider with no accounts in the new list keeps an empty entry, and its group is later
    // given no places and a count of zero.
    m_groupAccounts.assign(m_groups.size(), {});
    std::set<QUuid> kept;
    for (size_t index = 0; index < m_groups.size(); ++index) {
        ProviderGroupView *groupView = m_groups[index];
        const auto group = std::find_if(groups.begin(), groups.end(),
            [groupView](const auto &candidate) { return candidate.provider == groupView->provider(); });
        if (group == groups.end())
            continue;
        m_groupAccounts[index] = group->accounts;
        // Example: a group that had 3 places laid out and now has 5 accounts keeps 3 while holding
        // back, and lays out all 5 otherwise; with only 2 accounts it keeps 2.
        const size_t laid
            = holdingBack ? std::min(groupView->cardSlots().size(), group->accounts.size()) : group->accounts.size();
        for (size_t position = 0; position < laid; ++position)
            kept.insert(group->accounts[position]->id());
    }
    // Every slot whose account is not in the kept set is removed, including slots of accounts that
    // moved past a group's kept prefix.
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (kept.count(it.key())) {
            ++it;
            continue;
        }
        // Deleted later: its click may be what removed the account.
        m_tabChain.clear();
        // Hidden at once so it stops showing now, even though deletion waits for the event loop.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_slots.erase(it);
    }
    for (size_t index = 0; index < m_groups.size(); ++index) {
        const AccountList &accounts = m_groupAccounts[index];
        std::vector<MonitorCardSlot *> placed;
        for (const auto &account : accounts) {
            // Kept ids form a prefix of each group's order, so the first one missing ends the
            // group's laid places.
            if (!kept.count(account->id()))
                break;
            // Reuses an existing place, or makes one for a newly laid account, and gives it the
            // new account object and time.
            placed.push_back(cardSlotFor(account));
        }
        // The total account count goes with the places, so the group also knows about the accounts
        // it does not lay out yet.
        m_groups[index]->setCardSlots(placed, int(accounts.size()));
    }
    // Tab walks the cards as they are drawn, whatever order they were made in.
    const std::vector<MonitorCardSlot *> chain = laidCardSlots();
    // Tab order is only relinked when the drawn order differs from the chain linked last.
    if (chain != m_tabChain)
        linkTabChain(chain, 0);
}

MonitorCardSlot *MonitorCardList::cardSlotFor(const std::shared_ptr<ProviderAccount> &account)
{
    // The reference points into the hash: a new id gets an empty entry here, which is then filled
    // in so later calls find the same place.
    MonitorCardSlot *&slot = m_slots[account->id()];
    if (!slot) {
        slot = new MonitorCardSlot;
        // The click reports the place's current account id, read when the click happens.
        connect(slot, &QAbstractButton::clicked, this, [this, slot] {
            if (m_callbacks.onSelect)
                m_callbacks.onSelect(slot->accountID());
        });
    }
    slot->setAccount(account, m_now);
    return slot;
}

void MonitorCardList::linkTabChain(const std::vector<MonitorCardSlot *> &chain, size_t from)
{
    // Linking from position 0 starts at the outside start widget; otherwise it continues after the
    // place just before `from`, which must be at most the chain's size.
    QWidget *previous = from == 0 ? m_tabStart : chain[from - 1];
    for (size_t index = from; index < chain.size(); ++index) {
        setTabOrder(previous, chain[index]);
        previous = chain[index];
    }
    m_tabChain = chain;
}

void MonitorCardList::layOutMoreCards(size_t group, int count)
{
    ProviderGroupView *groupView = m_groups[group];
    const AccountList &accounts = m_groupAccounts[group];
    std::vector<MonitorCardSlot *> placed = groupView->cardSlots();
    // A negative count adds nothing, and the end never passes the group's accounts. Example: 4
    // placed, count 10, 9 accounts gives end 9, so 5 places are added.
    const size_t end = std::min(placed.size() + size_t(std::max(count, 0)), accounts.size());
    if (end <= placed.size())
        return;
    while (placed.size() < end)
        placed.push_back(cardSlotFor(accounts[placed.size()]));
    groupView->setCardSlots(placed, int(accounts.size()));
    // The new places follow the last laid out card of the groups before them in Tab's walk.
    const std::vector<MonitorCardSlot *> chain = laidCardSlots();
    size_t from = 0;
    // Skips the part of the chain that has not changed. Example: old [A,B,C] and new [A,B,X,C]
    // give from 2, so only B→X→C is relinked.
    while (from < chain.size() && from < m_tabChain.size() && chain[from] == m_tabChain[from])
        ++from;
    linkTabChain(chain, from);
}

std::vector<MonitorCardSlot *> MonitorCardList::cardSlots()
{
    for (size_t group = 0; group < m_groups.size(); ++group)
        layOutMoreCards(group, m_groups[group]->accountCount());
    return laidCardSlots();
}

std::vector<MonitorCardSlot *> MonitorCardList::laidCardSlots() const
{
    std::vector<MonitorCardSlot *> result;
    for (ProviderGroupView *group : m_groups) {
        if (group->isHidden())
            continue;
        result.insert(result.end(), group->cardSlots().begin(), group->cardSlots().end());
    }
    return result;
}

int MonitorCardList::madeCardCount() const
{
    // Counts over every place in m_slots, laid out or not, that currently has its card made.
    return int(
        std::count_if(m_slots.begin(), m_slots.end(), [](const MonitorCardSlot *slot) { return slot->hasCard(); }));
}

void MonitorCardList::releaseCards()
{
    for (MonitorCardSlot *slot : std::as_const(m_slots))
        slot->releaseCard();
}

std::vector<LazyItem *> MonitorCardList::laidItems() const
{
    // A hidden list reports no places, so nothing in it is made while the other layout is on
    // screen.
    if (isHidden())
        return {};
    const std::vector<MonitorCardSlot *> slots_ = laidCardSlots();
    return std::vector<LazyItem *>(slots_.begin(), slots_.end());
}

bool MonitorCardList::layOutHeldBackAbove(const QWidget *page, int bottom)
{
    bool laid = false;
    for (size_t group = 0; group < m_groups.size(); ++group) {
        // Each group's held-back block reports how many of its places fall above `bottom` on
        // `page`, and exactly that many are laid out.
        if (const int cards = m_groups[group]->heldBack()->placesAbove(page, bottom); cards > 0) {
            layOutMoreCards(group, cards);
            laid = true;
        }
    }
    return laid;
}

int MonitorCardList::layOutHeldBack(int count)
{
    // The cards wait while the other layout is shown.
    if (isHidden())
        return 0;
    // Spends the budget in group order. Example: count 5 with groups holding 3 and 4 lays out 3
    // and 2 and returns 5; with only 2 held back in total it returns 2.
    int left = count;
    for (size_t group = 0; group < m_groups.size() && left > 0; ++group) {
        const int held = m_groups[group]->heldBack()->count();
        if (held > 0) {
            layOutMoreCards(group, std::min(held, left));
            left -= std::min(held, left);
        }
    }
    return count - left;
}

bool MonitorCardList::holdsPlacesBack() const
{
    // True when any group still has accounts whose places are not laid out.
    return std::any_of(m_groups.begin(), m_groups.end(),
        [](const ProviderGroupView *group) { return group->heldBack()->count() > 0; });
}

} // namespace tallyvane
