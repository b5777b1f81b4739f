#include "ui/onboarding/ReadyCheckMark.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"

#include <QPainter>
#include <QRadialGradient>

#include <QRadialGradient>
#include <algorithm>

namespace tallyvane {

namespace {

// Room around the disc for its glow.
constexpr int kGlowMargin = ReadyCheckMark::kGlowRadius;

} // namespace

ReadyCheckMark::ReadyCheckMark(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_animation.setDuration(kMotionMilliseconds);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { setPresence(value.toReal()); });
}

QSize ReadyCheckMark::sizeHint() const
{
    return QSize(kSide + 2 * kGlowMargin, kSide + 2 * kGlowMargin);
}

void ReadyCheckMark::setPresence(qreal presence)
{
    presence = std::clamp(presence, 0.0, 1.0);
    if (qFuzzyCompare(presence, m_presence))
        return;
    m_presence = presence;
    update();
}

void ReadyCheckMark::appear()
{
    m_animation.stop();
    setPresence(0.0);
    animateTo(1.0);
}

void ReadyCheckMark::disappear()
{
    animateTo(0.0);
}

void ReadyCheckMark::animateTo(qreal presence)
{
    m_animation.stop();
    m_animation.setStartValue(m_presence);
    m_animation.setEndValue(presence);
    m_animation.start();
}

void ReadyCheckMark::paintEvent(QPaintEvent *)
{
    if (m_presence <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    painter.translate(QRectF(rect()).center());
    painter.scale(m_presence, m_presence);

    const qreal radius = kSide / 2.0;
    // The glow: green fading out from under the disc's edge, as a blurred shadow of it would.
    const qreal outer = radius + kGlowMargin;
    QRadialGradient glow(QPointF(0, 0), outer);
    const QColor green = Palette::green();
    glow.setColorAt(0, Palette::withOpacity(green, kGlowOpacity));
    glow.setColorAt((radius - kGlowRadius / 2.0) / outer, Palette::withOpacity(green, kGlowOpacity));
    glow.setColorAt(radius / outer, Palette::withOpacity(green, kGlowOpacity / 2));
    glow.setColorAt((radius + kGlowRadius / 2.0) / outer, Palette::withOpacity(green, kGlowOpacity / 8));
    glow.setColorAt(1, Palette::withOpacity(green, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(0, 0), outer, outer);

    painter.setBrush(Palette::withOpacity(green, kFillOpacity));
    painter.drawEllipse(QPointF(0, 0), radius, radius);

    const QRectF symbol(-kSymbolPixelSize / 2.0, -kSymbolPixelSize / 2.0, kSymbolPixelSize, kSymbolPixelSize);
    Symbol::paint(painter, symbol, QStringLiteral("checkmark"), green);
}

} // namespace tallyvane
