#pragma once

#include <QWidget>

namespace tallyvane {

// Stands in a long list for the places not laid out yet: one empty widget as tall as they would be together (at their
// estimated height), so the page has its full height, and its scroll bar its range, before they exist.
class HeldBackPlaces : public QWidget {
    Q_OBJECT

public:
    explicit HeldBackPlaces(QWidget *parent = nullptr);

    // Stands for `count` places of `placeHeight` each, `spacing` apart; hidden (taking no room) when there are none.
    void setPlaces(int count, int placeHeight, int spacing);
    int count() const { return m_count; }

    // How many of the places it stands for reach `depth` pixels below its top (at least one while it stands for any).
    int placesWithin(int depth) const;
    // How many of them begin above `bottom` on `page`; none while it or what holds it is hidden.
    int placesAbove(const QWidget *page, int bottom) const;

private:
    int m_count = 0;
    int m_placeHeight = 0;
    int m_spacing = 0;
};

} // namespace tallyvane
