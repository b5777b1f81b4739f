#pragma once

#include "domain/AIProvider.h"

#include <QWidget>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace tallyvane {

class MonitorCardSlot;

// One provider's part of the overview's cards: its logo, name and subscription count over its accounts' cards.
class ProviderGroupView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kLogoSize = 18;

    explicit ProviderGroupView(AIProvider provider, QWidget *parent = nullptr);

    AIProvider provider() const { return m_provider; }

    // Places the slots in this order; slots move here from wherever they were.
    void setCardSlots(const std::vector<MonitorCardSlot *> &cardSlots);
    const std::vector<MonitorCardSlot *> &cardSlots() const { return m_slots; }

private:
    AIProvider m_provider;
    QLabel *m_count;
    QVBoxLayout *m_slotsLayout;
    std::vector<MonitorCardSlot *> m_slots;
};

} // namespace tallyvane
