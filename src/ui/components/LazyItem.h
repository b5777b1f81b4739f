#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tallyvane {

// One place of a long scrolled list as LazyScheduler drives it (LazyPlace is the usual one): its widget on the page,
// and the steps of its content's life, made as it comes near the view, prepared ahead of it and released far from it.
class LazyItem {
public:
    // The place's own widget, where it stands on the page.
    virtual QWidget *placeWidget() = 0;

    // Make near the view: the content's widgets, shown.
    virtual bool hasContent() const = 0;
    virtual void makeContent() = 0;

    // Prepare ahead: for content dear to make, a part per call, made without showing it; content made whole in one go
    // is simply made.
    virtual bool preparesAhead() const { return false; }
    virtual void prepareContent() = 0;
    virtual bool hasPreparedContent() const = 0;

    // Release far away: the widgets, made or prepared, go (into `putAside` for the scheduler to delete in a quiet
    // turn), and so does what was read to make them; the place keeps its height. Not while the user holds the place.
    virtual bool canRelease() const = 0;
    virtual void releaseContent(std::vector<QPointer<QWidget>> *putAside) = 0;

    // Whether there is anything to release or let go of.
    virtual bool holdsAnything() const = 0;

protected:
    ~LazyItem() = default;
};

} // namespace tallyvane
