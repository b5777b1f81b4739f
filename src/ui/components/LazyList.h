#pragma once

#include <vector>

class QWidget;

namespace tallyvane {

class LazyItem;

// One long list of places on a scrolled page, as LazyScheduler drives it. A list may hold some of its places back
// (not laid out yet, a block of their estimated height standing for them) and lay them out as the scheduler asks.
class LazyList {
public:
    // The places laid out now, in page order, stacked downwards.
    virtual std::vector<LazyItem *> laidItems() const = 0;

    // Lays out the places held back whose estimated places begin above `bottom` on `page`; answers whether it laid out
    // any.
    virtual bool layOutHeldBackAbove(const QWidget *page, int bottom)
    {
        static_cast<void>(page);
        static_cast<void>(bottom);
        return false;
    }
    // Lays out up to `count` places held back, in page order; answers how many.
    virtual int layOutHeldBack(int count)
    {
        static_cast<void>(count);
        return 0;
    }
    virtual bool holdsPlacesBack() const { return false; }

protected:
    ~LazyList() = default;
};

} // namespace tallyvane
