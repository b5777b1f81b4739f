#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QScrollArea;
class QWidget;

namespace tallyvane {

class LazyItem;
class LazyList;

// Decides when the places of the long lists on one scrolled page make, prepare and give back their content.
//
// A scroll makes at once only what comes into view. In the turns of the event loop that follow, one piece of work per
// turn so input keeps its turn: the places just beyond the view (within half a view's height) are prepared a part at a
// time and then shown, places held back are laid out a few at a time, and the widgets given back are deleted one set
// at a time. Places far from the view (more than a view's height) give back their widgets and let go of what was read
// for them. Before the page's first frame only what that frame shows is made.
class LazyScheduler : public QObject {
    Q_OBJECT

public:
    // The lists in page order; each stays until setLists() takes it out.
    LazyScheduler(QScrollArea *scroll, std::vector<LazyList *> lists, QObject *parent = nullptr);
    void setLists(std::vector<LazyList *> lists);

    // Makes what is due on the next turn of the event loop.
    void schedule();
    // Makes the places in and near the view now.
    void makeNearView();
    // Lays out up to `count` places held back, in page order; answers whether it laid out any.
    bool layOutHeldBack(int count);
    bool holdsPlacesBack() const;
    // The page hides: the widgets given back go now rather than in quiet turns that will not come.
    void pageHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Reach { nearView, inView };
    struct Visit;

    void make(Reach reach);
    // Releases the places far from the view, lays out the held-back places within reach and lists the places due,
    // in page order, with the first visible place and where it was.
    Visit visit(Reach reach);
    // Lays out the page for the new heights of the places `made`, from the page down. Laid out from a place up, as Qt
    // would, each holder would first fit the place into its old height, squeezing the places beside it (those in view
    // among them), and give them their heights back a turn later: all in view would move and be drawn twice.
    void layOutDownTo(const std::vector<LazyItem *> &made);
    void keepAnchor(const Visit &visit, int top);
    // Deletes the oldest widgets given back beyond the most that may wait.
    void deleteOldestPutAside();
    void scheduleIdle();
    void doIdleWork();
    bool isActive() const;

    QScrollArea *m_scroll;
    QWidget *m_viewport;
    QWidget *m_page;
    std::vector<LazyList *> m_lists;
    bool m_scheduled = false;
    bool m_idleScheduled = false;
    bool m_making = false;
    bool m_pagePainted = false;
    // Widgets given back, to be deleted in turns with nothing else to do.
    std::vector<QPointer<QWidget>> m_putAside;
};

} // namespace tallyvane
