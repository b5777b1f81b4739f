#pragma once

#include "domain/AIProvider.h"

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace tallyvane {

class HeldBackPlaces;
class MonitorCardSlot;

// One provider's part of the overview's cards: its logo, name and subscription count over its accounts' cards.
// The places of its last cards may be held back (not laid out yet): a block of their estimated height stands for them.
class ProviderGroupView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kLogoSize = 18;

    explicit ProviderGroupView(AIProvider provider, QWidget *parent = nullptr);

    AIProvider provider() const { return m_provider; }

    // Places the slots in this order, for the first of `accountCount` accounts (the rest are held back); slots move
    // here from wherever they were. Slots added after the ones already placed are only added.
    void setCardSlots(const std::vector<MonitorCardSlot *> &cardSlots, int accountCount);
    const std::vector<MonitorCardSlot *> &cardSlots() const { return m_slots; }
    int accountCount() const { return m_accountCount; }
    const HeldBackPlaces *heldBack() const { return m_heldBack; }

private:
    AIProvider m_provider;
    QLabel *m_count;
    QVBoxLayout *m_slotsLayout;
    HeldBackPlaces *m_heldBack;
    std::vector<MonitorCardSlot *> m_slots;
    int m_accountCount = 0;
};

} // namespace tallyvane
