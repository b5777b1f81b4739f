/*
 * Sizes one placeholder to the stacked height of the places it stands for, and maps a depth or a
 * page line to how many of them it reaches.
 */
#include "ui/components/HeldBackPlaces.h"

#include <algorithm>

namespace tallyvane {

HeldBackPlaces::HeldBackPlaces(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heldBackPlaces"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
    setVisible(false);
}

void HeldBackPlaces::setPlaces(int count, int placeHeight, int spacing)
{
    m_count = std::max(count, 0);
    m_placeHeight = std::max(placeHeight, 0);
    m_spacing = std::max(spacing, 0);
    // As a layout would stack them: the spacing after the place before this one is the layout's own.
    setFixedHeight(m_count > 0 ? m_count * m_placeHeight + (m_count - 1) * m_spacing : 0);
    setVisible(m_count > 0);
}

int HeldBackPlaces::placesWithin(int depth) const
{
    if (m_count == 0)
        return 0;
    // At least 1, so a zero height and spacing never divide by zero.
    const int step = std::max(m_placeHeight + m_spacing, 1);
    // With height 100 and spacing 10 the step is 110: depth 0 gives 1, depth 110 gives 2, and the
    // result is clamped to the count.
    return std::clamp(std::max(depth, 0) / step + 1, 1, m_count);
}

int HeldBackPlaces::placesAbove(const QWidget *page, int bottom) const
{
    if (!isVisibleTo(page))
        return 0;
    const int y = mapTo(page, QPoint(0, 0)).y();
    // Starting below `bottom`, none of its places begin above it.
    return y <= bottom ? placesWithin(bottom - y) : 0;
}

} // namespace tallyvane
