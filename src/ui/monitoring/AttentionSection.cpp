/*
 * Shows the "Needs attention" list as a heading, one AttentionRowSlot per listed account, and a
 * HeldBackPlaces block at the bottom that stands in for rows not yet laid out. setInput matches
 * the existing slots to the new rows by account id, updating kept slots in place and making new
 * ones through newPlace. layOutMore appends slots for rows still held back, and the LazyList
 * overrides call it when the host asks. m_places holds the laid-out slots in screen order, and the
 * held-back count is always rowCount() minus m_places.size(). Every change ends in updateHeldBack
 * so the block's height keeps matching that count.
 */
#include "ui/monitoring/AttentionSection.h"

#include "ui/components/HeldBackPlaces.h"
#include "ui/components/SectionHeading.h"
#include "ui/monitoring/AttentionRowSlot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/Metrics.h"

#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace tallyvane {

AttentionSection::AttentionSection(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_heldBack(new HeldBackPlaces)
{
    setObjectName(QStringLiteral("attentionSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Metrics::kLineSpacing);
    // The heading is the layout's first item, so slots are always inserted from index 1 and the
    // held-back block stays last.
    auto *heading = new SectionHeading(
        { tr("Needs attention"), tr("Stale, partial, unsupported, or unavailable data stays visible.") });
    heading->setObjectName(QStringLiteral("attentionHeading"));
    m_layout->addWidget(heading);
    m_layout->addWidget(m_heldBack);
    // Stays hidden until setInput receives at least one row.
    setVisible(false);
}

void AttentionSection::setInput(const Input &input)
{
    // A list laid out in full lays out new rows at once; one still holding places back (or empty) lays out as many as
    // it had, the first rows of the new order.
    const bool holdingBack = m_places.empty() || heldBackCount() > 0;
    // With 5 of 8 rows laid out and 10 new rows, min(5, 10) gives 5 slots. With all 8 laid out,
    // all 10 are laid out. A new section has no slots, so min(0, n) lays out none, and the host
    // must pull rows in.
    const size_t laid = holdingBack ? std::min(m_places.size(), input.rows.size()) : input.rows.size();
    // Every slot taken out of `previous` below is reused, so whatever is left over belongs to rows
    // that are gone.
    QHash<QUuid, AttentionRowSlot *> previous = std::move(m_placeByID);
    m_placeByID.clear();
    std::vector<AttentionRowSlot *> places;
    places.reserve(laid);
    for (size_t index = 0; index < laid; ++index) {
        const OverviewRules::AttentionRow &row = input.rows[index];
        // take removes the entry, so a repeated id in the rows gets a fresh slot on its second
        // occurrence.
        AttentionRowSlot *place = previous.take(row.id);
        if (place) {
            place->setInput(row);
            m_placeByID.insert(row.id, place);
        } else {
            place = newPlace(row);
        }
        places.push_back(place);
    }
    // When the same slots come back in the same order, the layout is left alone, and the rows were
    // already updated in place above.
    if (places != m_places) {
        const QSet<AttentionRowSlot *> kept(places.begin(), places.end());
        for (AttentionRowSlot *place : m_places) {
            if (!kept.contains(place))
                delete place;
        }
        // The heading stays first and the held-back block last; the places follow the heading in the new order.
        for (AttentionRowSlot *place : places)
            m_layout->removeWidget(place);
        // Removing the slots and inserting them again from index 1 puts them in the new order and
        // keeps them before the held-back block.
        int index = 1;
        for (AttentionRowSlot *place : places) {
            m_layout->insertWidget(index++, place);
            // Slots added to a parent that is already shown stay hidden until shown explicitly.
            place->show();
        }
        m_places = std::move(places);
    }
    // m_input must be stored before updateHeldBack, because heldBackCount reads rowCount() from
    // it.
    m_input = input;
    updateHeldBack();
    setVisible(!input.rows.empty());
}

const std::vector<AttentionRowSlot *> &AttentionSection::places()
{
    // Lays out every held-back row first, so the returned list covers all rows. This is why the
    // method is not const.
    layOutMore(heldBackCount());
    return m_places;
}

void AttentionSection::layOutMore(int count)
{
    // A negative count counts as zero, and the end never passes rowCount(). With 3 slots, 10 rows
    // and a count of 4, this makes slots 3 to 6.
    const int end = std::min(int(m_places.size()) + std::max(count, 0), rowCount());
    for (int index = int(m_places.size()); index < end; ++index) {
        AttentionRowSlot *place = newPlace(m_input.rows[size_t(index)]);
        // index + 1 is just past the last laid-out slot (the heading takes position 0), which is
        // right before the held-back block.
        m_layout->insertWidget(index + 1, place);
        place->show();
        m_places.push_back(place);
    }
    updateHeldBack();
}

std::vector<LazyItem *> AttentionSection::laidItems() const
{
    // A hidden section takes no room, so it gives the host nothing to make.
    if (isHidden())
        return {};
    return std::vector<LazyItem *>(m_places.begin(), m_places.end());
}

bool AttentionSection::layOutHeldBackAbove(const QWidget *page, int bottom)
{
    const int rows = m_heldBack->placesAbove(page, bottom);
    if (rows > 0)
        layOutMore(rows);
    return rows > 0;
}

int AttentionSection::layOutHeldBack(int count)
{
    // The result never exceeds what is held back. A negative count returns 0.
    const int rows = std::min(heldBackCount(), count);
    if (rows > 0)
        layOutMore(rows);
    return std::max(rows, 0);
}

AttentionRowSlot *AttentionSection::newPlace(const OverviewRules::AttentionRow &row)
{
    // The caller adds the slot to the layout; this only records it by id, and a repeated id
    // replaces the earlier entry.
    auto *place = new AttentionRowSlot(row);
    m_placeByID.insert(row.id, place);
    return place;
}

void AttentionSection::updateHeldBack()
{
    m_heldBack->setPlaces(heldBackCount(), AttentionRowSlot::estimatedHeight(), m_layout->spacing());
}

int AttentionSection::madeRowCount() const
{
    // Counts slots whose row content is made, which can be fewer than the slots laid out.
    return int(
        std::count_if(m_places.begin(), m_places.end(), [](const AttentionRowSlot *place) { return place->hasRow(); }));
}

} // namespace tallyvane
