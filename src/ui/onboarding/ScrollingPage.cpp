#include "ui/onboarding/ScrollingPage.h"

#include "ui/components/FocusScroll.h"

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
    m_focusScroll = FocusScroll::follow(this, { .margin = kRevealMargin, .bringsEnds = true });
    content->installEventFilter(this);
}

bool ScrollingPage::eventFilter(QObject *watched, QEvent *event)
{
    // The page grew or shrank around the focused control (a hint opened under it): keep following it, once the
    // scroll area has taken the new size.
    if (watched == widget() && event->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, [this] { m_focusScroll->followFocus(QApplication::focusWidget()); });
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
    m_focusScroll->reveal(widget);
}

} // namespace tallyvane
