/*
 * Draws a page change as an overlay. run stores the outgoing and incoming sides, shows and raises
 * the widget, and a 0-to-1 animation drives repaints; when it ends, the widget hides itself, drops
 * both sides and emits finished.
 */
#include "ui/onboarding/PageTransition.h"

#include <QPainter>

namespace tallyvane {

PageTransition::PageTransition(Motion motion, QWidget *parent)
    : QWidget(parent)
    , m_motion(motion)
{
    // Clicks pass through to the page underneath while the overlay covers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kDurationMilliseconds);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        // Clearing the sides releases the pictures and stops tracking the live widgets.
        m_from = Side {};
        m_to = Side {};
        emit finished();
    });
}

void PageTransition::run(const Side &from, const Side &to)
{
    // Stopping first lets a new change replace one that is still running, restarting from progress
    // 0.
    m_animation.stop();
    m_from = from;
    m_to = to;
    m_progress = 0;
    show();
    raise();
    m_animation.start();
}

QPixmap PageTransition::picture(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    // The pixmap is sized in device pixels and tagged with the ratio, so it draws at the widget's
    // logical size and stays sharp on high-density screens.
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

QPixmap PageTransition::frame(const Side &side) const
{
    // A live widget whose QPointer has gone null falls back to the stored picture.
    return side.live ? picture(side.live) : side.picture;
}

void PageTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // At width 400 and progress 0.25, the old side sits at x -100 with opacity 0.75 and the new
    // one at x 300 with opacity 0.25; in fade mode both stay at x 0.
    const qreal shift = m_motion == Motion::slide ? width() * m_progress : 0.0;
    const qreal enter = m_motion == Motion::slide ? width() - shift : 0.0;
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(QPointF(-shift, 0), frame(m_from));
    painter.setOpacity(m_progress);
    painter.drawPixmap(QPointF(enter, 0), frame(m_to));
}

} // namespace tallyvane
