/*
 * Paints a slim progress bar: a translucent track across the full width, centred vertically at
 * Metrics::kBarHeight, with a fill from the left in m_tint covering m_value of the width.
 * setValue() and setTint() store their input and schedule a repaint.
 */
#include "ui/theme/LinearBar.h"

#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

constexpr int kPreferredWidth = 160;
constexpr qreal kTrackOpacity = 0.10;

} // namespace

LinearBar::LinearBar(QWidget *parent)
    : QWidget(parent)
    , m_tint(Palette::accent())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearBar::setValue(qreal value)
{
    // Example: 1.7 draws a full bar, -0.2 and infinity none.
    m_value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    update();
}

void LinearBar::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QSize LinearBar::sizeHint() const
{
    return QSize(kPreferredWidth, Metrics::kBarHeight);
}

QSize LinearBar::minimumSizeHint() const
{
    return QSize(Metrics::kBarHeight, Metrics::kBarHeight);
}

void LinearBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The track keeps its height; a taller widget centres it.
    const QRectF track(0, (height() - Metrics::kBarHeight) / 2.0, width(), Metrics::kBarHeight);
    const qreal radius = track.height() / 2;
    painter.setBrush(Palette::withOpacity(Palette::text(), kTrackOpacity));
    painter.drawRoundedRect(track, radius, radius);
    // Zero progress shows the track alone.
    if (m_value <= 0)
        return;
    // Never narrower than the bar is tall, so a sliver of progress still reads as a rounded dot.
    const qreal fillWidth = std::max(track.height(), track.width() * m_value);
    painter.setBrush(m_tint);
    // Example: width 160 at value 0.02 gives 3.2, widened to 6.
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(fillWidth, track.height())), radius, radius);
}

} // namespace tallyvane
