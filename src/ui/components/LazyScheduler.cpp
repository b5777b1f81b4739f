#include "ui/components/LazyScheduler.h"

#include "ui/components/LazyItem.h"
#include "ui/components/LazyList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tallyvane {

namespace {

// Places this far beyond the visible part, as a share of its height, are made ahead of time.
constexpr double kLookAhead = 0.5;
// Made places further than this beyond the visible part are given back: further than they are made ahead, so a place
// at the edge is not made and released in turn.
constexpr double kKeepBeyond = 1.0;
// Making places changes heights, which can bring further places into view; this bounds the rounds.
constexpr int kMaxRounds = 8;
// Places held back are laid out this many per turn of the event loop with nothing else to do.
constexpr int kHeldBackPerTurn = 50;
// Widgets given back wait for a quiet turn to be deleted, but no more than this many: a long scroll has no quiet turns,
// and what it gives back would otherwise stay until it ends.
constexpr size_t kMostPutAside = 12;

void settleLayouts()
{
    // Twice: a layout that settles asks its parent to settle in turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

struct LazyScheduler::Visit {
    std::vector<LazyItem *> due;
    // The first place at least partly in view, and where it was on the page.
    QWidget *anchor = nullptr;
    int anchorY = 0;
    bool laidOut = false;
};

LazyScheduler::LazyScheduler(QScrollArea *scroll, std::vector<LazyList *> lists, QObject *parent)
    : QObject(parent)
    , m_scroll(scroll)
    , m_viewport(scroll->viewport())
    , m_page(scroll->widget())
    , m_lists(std::move(lists))
{
    m_viewport->installEventFilter(this);
    m_page->installEventFilter(this);
    // What comes into view is made at once; what lies just beyond it follows in the turns after.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        make(Reach::inView);
        scheduleIdle();
    });
}

void LazyScheduler::setLists(std::vector<LazyList *> lists)
{
    m_lists = std::move(lists);
}

bool LazyScheduler::isActive() const
{
    return !m_making && m_scroll->isVisible();
}

void LazyScheduler::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // Before the page's first frame only what that frame shows; what lies beyond follows in the turns after it.
        make(m_pagePainted ? Reach::nearView : Reach::inView);
    });
}

void LazyScheduler::makeNearView()
{
    m_scheduled = false;
    make(Reach::nearView);
}

bool LazyScheduler::layOutHeldBack(int count)
{
    int left = count;
    for (LazyList *list : m_lists) {
        if (left <= 0)
            break;
        left -= list->layOutHeldBack(left);
    }
    return left < count;
}

bool LazyScheduler::holdsPlacesBack() const
{
    return std::any_of(m_lists.begin(), m_lists.end(), [](const LazyList *list) { return list->holdsPlacesBack(); });
}

void LazyScheduler::pageHidden()
{
    for (const QPointer<QWidget> &widget : std::exchange(m_putAside, {})) {
        if (widget)
            widget->deleteLater();
    }
}

LazyScheduler::Visit LazyScheduler::visit(Reach reach)
{
    Visit result;
    const int top = m_scroll->verticalScrollBar()->value();
    const int height = m_scroll->viewport()->height();
    const int ahead = reach == Reach::inView ? 0 : int(height * kLookAhead);
    const int keep = int(height * kKeepBeyond);
    const auto yOf = [this](LazyItem *item) { return item->placeWidget()->mapTo(m_page, QPoint(0, 0)).y(); };
    for (LazyList *list : m_lists) {
        const std::vector<LazyItem *> items = list->laidItems();
        // Only the places within reach are looked at where they are, found by halving (a list's places are stacked in
        // order), so a step costs what is near the view and not what the list holds.
        const auto first = std::partition_point(items.begin(), items.end(),
            [&](LazyItem *item) { return yOf(item) + item->placeWidget()->height() < top - keep; });
        const auto last = std::partition_point(
            first, items.end(), [&](LazyItem *item) { return yOf(item) <= top + height + keep; });
        for (auto it = items.begin(); it != items.end(); ++it) {
            LazyItem *item = *it;
            if (it < first || it >= last) {
                // What is given back above the first visible place keeps its height, so nothing in view moves.
                if (item->holdsAnything() && item->canRelease()) {
                    item->releaseContent(&m_putAside);
                    deleteOldestPutAside();
                }
                continue;
            }
            const int y = yOf(item);
            const int bottom = y + item->placeWidget()->height();
            if (!result.anchor && bottom > top) {
                result.anchor = item->placeWidget();
                result.anchorY = y;
            }
            // In view: any part of it shows; near: within the look-ahead beyond that.
            const bool near = reach == Reach::inView ? bottom > top && y < top + height
                                                     : bottom >= top - ahead && y <= top + height + ahead;
            if (near && !item->hasContent())
                result.due.push_back(item);
        }
        // Places held back within reach are laid out now; the next round looks at them.
        if (list->layOutHeldBackAbove(m_page, top + height + ahead))
            result.laidOut = true;
    }
    return result;
}

void LazyScheduler::deleteOldestPutAside()
{
    const auto first = m_putAside.begin();
    if (m_putAside.size() <= kMostPutAside)
        return;
    const auto excess = first + std::ptrdiff_t(m_putAside.size() - kMostPutAside);
    for (auto it = first; it != excess; ++it) {
        if (*it)
            (*it)->deleteLater();
    }
    m_putAside.erase(first, excess);
}

void LazyScheduler::layOutDownTo(const std::vector<LazyItem *> &made)
{
    // The widgets holding the places made, each with how deep below the page it lies.
    std::vector<std::pair<int, QWidget *>> holders;
    for (LazyItem *item : made) {
        std::vector<QWidget *> chain;
        for (QWidget *holder = item->placeWidget()->parentWidget(); holder && holder != m_page;
             holder = holder->parentWidget())
            chain.push_back(holder);
        for (size_t index = 0; index < chain.size(); ++index) {
            const std::pair<int, QWidget *> holder(int(chain.size() - index), chain[index]);
            if (std::find(holders.begin(), holders.end(), holder) == holders.end())
                holders.push_back(holder);
        }
    }
    if (holders.empty())
        return;
    // Every holder measures its content again.
    for (const auto &holder : holders)
        holder.second->updateGeometry();
    // The page takes its new height first, then each layout from the page down gives the holders below it their new
    // sizes.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
    if (QLayout *layout = m_page->layout())
        layout->activate();
    std::stable_sort(
        holders.begin(), holders.end(), [](const auto &one, const auto &other) { return one.first < other.first; });
    for (const auto &holder : holders) {
        if (QLayout *layout = holder.second->layout())
            layout->activate();
    }
}

void LazyScheduler::keepAnchor(const Visit &visit, int top)
{
    // What is made above the first visible place changes its height; keep what the user looks at where it was.
    if (!visit.anchor || top <= 0)
        return;
    const int moved = visit.anchor->mapTo(m_page, QPoint(0, 0)).y() - visit.anchorY;
    if (moved != 0) {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->value() + moved);
    }
}

void LazyScheduler::make(Reach reach)
{
    if (!isActive())
        return;
    m_making = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    for (int round = 0; round < kMaxRounds; ++round) {
        settleLayouts();
        const int top = bar->value();
        const Visit found = visit(reach);
        if (found.due.empty() && !found.laidOut)
            break;
        for (LazyItem *item : found.due)
            item->makeContent();
        layOutDownTo(found.due);
        settleLayouts();
        keepAnchor(found, top);
    }
    m_making = false;
    if (!m_putAside.empty() || (m_pagePainted && holdsPlacesBack()))
        scheduleIdle();
}

void LazyScheduler::scheduleIdle()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, [this] { doIdleWork(); });
}

void LazyScheduler::doIdleWork()
{
    m_idleScheduled = false;
    if (!isActive())
        return;
    m_making = true;
    settleLayouts();
    const int top = m_scroll->verticalScrollBar()->value();
    const Visit found = visit(Reach::nearView);
    bool more = !found.due.empty() || found.laidOut;
    // What is due first; then the places held back are laid out, a few per turn; widgets given back go when nothing
    // else is to be done, one set per turn.
    if (!more && m_pagePainted && layOutHeldBack(kHeldBackPerTurn)) {
        more = true;
    } else if (!more) {
        while (!m_putAside.empty() && !m_putAside.back())
            m_putAside.pop_back();
        if (!m_putAside.empty()) {
            m_putAside.back()->deleteLater();
            m_putAside.pop_back();
        }
    }
    if (!found.due.empty()) {
        LazyItem *next = found.due.front();
        if (next->preparesAhead() && !next->hasPreparedContent()) {
            next->prepareContent();
        } else {
            next->makeContent();
            layOutDownTo({ next });
            settleLayouts();
            keepAnchor(found, top);
        }
    }
    m_making = false;
    if (more || !m_putAside.empty())
        scheduleIdle();
}

bool LazyScheduler::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by address only: the filter also sees the events of the scroll area's widgets as they are deleted.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        schedule();
    // The places held back and those just beyond the view wait for the page's first frame.
    if (watched == m_page && event->type() == QEvent::Paint && !m_pagePainted) {
        m_pagePainted = true;
        scheduleIdle();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tallyvane
