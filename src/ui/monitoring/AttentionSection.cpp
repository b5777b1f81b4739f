#include "ui/monitoring/AttentionSection.h"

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
{
    setObjectName(QStringLiteral("attentionSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Metrics::kLineSpacing);
    auto *heading = new SectionHeading(
        { tr("Needs attention"), tr("Stale, partial, unsupported, or unavailable data stays visible.") });
    heading->setObjectName(QStringLiteral("attentionHeading"));
    m_layout->addWidget(heading);
    setVisible(false);
}

void AttentionSection::setInput(const Input &input)
{
    QHash<QUuid, AttentionRowSlot *> previous = std::move(m_placeByID);
    m_placeByID.clear();
    std::vector<AttentionRowSlot *> places;
    places.reserve(input.rows.size());
    for (const OverviewRules::AttentionRow &row : input.rows) {
        AttentionRowSlot *place = previous.take(row.id);
        if (place)
            place->setInput(row);
        else
            place = new AttentionRowSlot(row);
        m_placeByID.insert(row.id, place);
        places.push_back(place);
    }
    if (places != m_places) {
        const QSet<AttentionRowSlot *> kept(places.begin(), places.end());
        for (AttentionRowSlot *place : m_places) {
            if (!kept.contains(place))
                delete place;
        }
        // The heading stays first; the places follow in the new order.
        for (AttentionRowSlot *place : places)
            m_layout->removeWidget(place);
        for (AttentionRowSlot *place : places) {
            m_layout->addWidget(place);
            place->show();
        }
        m_places = std::move(places);
    }
    m_input = input;
    setVisible(!input.rows.empty());
}

int AttentionSection::madeRowCount() const
{
    return int(
        std::count_if(m_places.begin(), m_places.end(), [](const AttentionRowSlot *place) { return place->hasRow(); }));
}

} // namespace tallyvane
