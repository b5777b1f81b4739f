#pragma once

#include "ui/components/LazyList.h"
#include "ui/monitoring/OverviewRules.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tallyvane {

class AttentionRowSlot;
class HeldBackPlaces;

// The "Needs attention" list: a heading and one place per listed account, in the host's order. A place makes its row
// only when the host asks (as it scrolls into view). With nobody listed the section hides itself and takes no room.
//
// A new (or empty) section holds its places back: it lays out places only as the host asks (those near the view first,
// the rest in turns with nothing else to do), and a block of their estimated height stands in for those not laid out
// yet. Once every place is laid out, an update lays out the places of new rows at once.
class AttentionSection : public QWidget, public LazyList {
    Q_OBJECT

public:
    struct Input {
        std::vector<OverviewRules::AttentionRow> rows;
    };

    explicit AttentionSection(QWidget *parent = nullptr);

    // Places are kept per account and follow the new order; a made row is updated in place when its input changed.
    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    int rowCount() const { return int(m_input.rows.size()); }
    // Every place in screen order, made or not (those held back are laid out first).
    const std::vector<AttentionRowSlot *> &places();
    // The places laid out so far, in screen order.
    const std::vector<AttentionRowSlot *> &laidPlaces() const { return m_places; }
    int madeRowCount() const;

    std::vector<LazyItem *> laidItems() const override;
    bool layOutHeldBackAbove(const QWidget *page, int bottom) override;
    int layOutHeldBack(int count) override;
    bool holdsPlacesBack() const override { return heldBackCount() > 0; }

private:
    int heldBackCount() const { return rowCount() - int(m_places.size()); }
    // Lays out the next `count` places held back.
    void layOutMore(int count);
    AttentionRowSlot *newPlace(const OverviewRules::AttentionRow &row);
    void updateHeldBack();

    Input m_input;
    QVBoxLayout *m_layout;
    HeldBackPlaces *m_heldBack;
    std::vector<AttentionRowSlot *> m_places;
    QHash<QUuid, AttentionRowSlot *> m_placeByID;
};

} // namespace tallyvane
