#include "ui/onboarding/PageTransition.h"

#include <QPainter>

namespace tallyvane {

PageTransition::PageTransition(QWidget *parent)
    : QWidget(parent)
{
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
        m_from = QPixmap();
        m_to = QPixmap();
        emit finished();
    });
}

void PageTransition::run(const QPixmap &from, const QPixmap &to)
{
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
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

void PageTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    const qreal shift = width() * m_progress;
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(QPointF(-shift, 0), m_from);
    painter.setOpacity(m_progress);
    painter.drawPixmap(QPointF(width() - shift, 0), m_to);
}

} // namespace tallyvane
