#include "ui/components/FocusScroll.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace tallyvane {

namespace {

// Each scroll can make controls that move the focused one; this bounds the rounds of following it.
constexpr int kMaxRounds = 8;

void settleLayouts()
{
    // A part that was just shown has no place yet: the page's own request first, then the scroll area's, which sizes
    // the page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The reason of the latest move of the focus, which QApplication::focusChanged does not carry: the widget that takes
// the focus is sent its FocusIn just before the signal, and it passes here on its way.
class FocusReasons : public QObject {
public:
    static Qt::FocusReason latest() { return s_latest; }

    static void watch()
    {
        static QPointer<FocusReasons> watcher;
        if (watcher || !qApp)
            return;
        watcher = new FocusReasons(qApp);
        qApp->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            s_latest = static_cast<QFocusEvent *>(event)->reason();
        return false;
    }

private:
    using QObject::QObject;
    static inline Qt::FocusReason s_latest = Qt::OtherFocusReason;
};

bool isTabStop(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

} // namespace

FocusScroll *FocusScroll::follow(QScrollArea *area)
{
    return follow(area, Options {});
}

FocusScroll *FocusScroll::follow(QScrollArea *area, Options options)
{
    return new FocusScroll(area, options);
}

FocusScroll::FocusScroll(QScrollArea *area, Options options)
    : QObject(area)
    , m_options(options)
{
    FocusReasons::watch();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
}

void FocusScroll::focusChanged(QWidget *now)
{
    switch (FocusReasons::latest()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // A click, the window coming back, a pop-up closing: the focus is where the user left it or clicked.
        return;
    default:
        followFocus(now);
    }
}

QScrollArea *FocusScroll::area() const
{
    // Not while the area is being destroyed: the focus leaves its widgets then, and it is no scroll area any more.
    return qobject_cast<QScrollArea *>(parent());
}

void FocusScroll::followFocus(QWidget *now)
{
    QScrollArea *area = this->area();
    QWidget *page = area ? area->widget() : nullptr;
    if (!now || !page || !page->isAncestorOf(now) || !now->isVisible())
        return;
    if (m_options.bringsEnds) {
        const QList<QWidget *> stops = tabStops();
        const auto within = [now](const QWidget *stop) { return stop == now || stop->isAncestorOf(now); };
        settleLayouts();
        QScrollBar *bar = area->verticalScrollBar();
        if (!stops.isEmpty() && within(stops.first())) {
            bar->setValue(bar->minimum());
            return;
        }
        if (!stops.isEmpty() && within(stops.last())) {
            bar->setValue(bar->maximum());
            return;
        }
    }
    reveal(now);
}

void FocusScroll::reveal(QWidget *widget)
{
    QScrollArea *area = this->area();
    QWidget *page = area ? area->widget() : nullptr;
    if (!widget || !page || !widget->isVisible() || widget == page || !page->isAncestorOf(widget))
        return;
    QScrollBar *bar = area->verticalScrollBar();
    for (int round = 0; round < kMaxRounds; ++round) {
        settleLayouts();
        const int before = bar->value();
        area->ensureWidgetVisible(widget, 0, m_options.margin);
        // Unmoved, it is in view; moved, what came into view may have been made and moved the widget again.
        if (bar->value() == before)
            break;
    }
}

QList<QWidget *> FocusScroll::tabStops() const
{
    // In the order Tab visits them.
    QList<QWidget *> stops;
    QWidget *page = area()->widget();
    for (QWidget *next = page->nextInFocusChain(); next && next != page; next = next->nextInFocusChain()) {
        if (!page->isAncestorOf(next))
            break;
        if (isTabStop(next))
            stops.append(next);
    }
    return stops;
}

} // namespace tallyvane
