#include "ui/onboarding/ScrollingPage.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

namespace tallyvane {

ScrollingPage::ScrollingPage(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
    // The card shows through: setWidget turns the page's own background on.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    content->installEventFilter(this);
}

bool ScrollingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The page grew or shrank around the focused control (a hint opened under it): keep following it, once the
    // scroll area has taken the new size.
    if (watched == widget() && event->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, [this] { followFocus(QApplication::focusWidget()); });
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrollingPage::showEvent(QShowEvent *event)
{
    // A page comes back at its top, whatever was scrolled on an earlier visit; a focused field scrolls it later.
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    QScrollArea::showEvent(event);
}

void ScrollingPage::reveal(QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget == this->widget() || !this->widget()->isAncestorOf(widget))
        return;
    // A part that was just shown has no place yet: lay the page out first (the page's own request and then the
    // scroll area's, which sizes the page).
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ensureWidgetVisible(widget, 0, kRevealMargin);
}

void ScrollingPage::followFocus(QWidget *now)
{
    if (!now || !widget() || !widget()->isAncestorOf(now))
        return;
    const QList<QWidget *> stops = tabStops();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!stops.isEmpty() && (stops.first() == now || stops.first()->isAncestorOf(now)))
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    else if (!stops.isEmpty() && (stops.last() == now || stops.last()->isAncestorOf(now)))
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    else
        reveal(now);
}

QList<QWidget *> ScrollingPage::tabStops() const
{
    // In the order Tab visits them.
    QList<QWidget *> stops;
    QWidget *content = widget();
    for (QWidget *next = content->nextInFocusChain(); next && next != content; next = next->nextInFocusChain()) {
        if (!content->isAncestorOf(next))
            break;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() && !next->focusProxy())
            stops.append(next);
    }
    return stops;
}

} // namespace tallyvane
