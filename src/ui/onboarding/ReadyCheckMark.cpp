/*
 * Shows a check mark whose presence, from 0 to 1, sets both its opacity and its scale about the
 * widget's centre, driven by one animation that feeds setPresence. The disc, glow and symbol are
 * rendered into a cached image that is rebuilt only when the device pixel ratio changes.
 */
#include "ui/onboarding/ReadyCheckMark.h"

#include "ui/theme/Palette.h"
#include "ui/theme/SoftShadow.h"
#include "ui/theme/Symbol.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // The 92-pixel side plus 16 pixels of glow room on each side gives a fixed 124 by 124 square.
    return QSize(kSide + 2 * kGlowMargin, kSide + 2 * kGlowMargin);
}

void ReadyCheckMark::setPresence(qreal presence)
{
    // Out-of-range values are clamped, and a value fuzzy-equal to the current one skips the
    // repaint.
    presence = std::clamp(presence, 0.0, 1.0);
    if (qFuzzyCompare(presence, m_presence))
        return;
    m_presence = presence;
    update();
}

void ReadyCheckMark::appear()
{
    // The animation is stopped before the reset to 0 so that a running animation cannot overwrite
    // it.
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
    // Starting from the current presence lets disappear reverse an appear midway without a jump.
    m_animation.setStartValue(m_presence);
    m_animation.setEndValue(presence);
    m_animation.start();
}

const QImage &ReadyCheckMark::picture()
{
    const qreal ratio = devicePixelRatioF();
    // The cache is valid only for the ratio it was drawn at, for example until the widget moves to
    // a screen of different density.
    if (!m_picture.isNull() && m_picture.devicePixelRatio() == ratio)
        return m_picture;
    // Room for the whole shadow, though the widget shows only its brighter part.
    const int margin = int(std::ceil(SoftShadow::kReach * kGlowRadius));
    const int side = kSide + 2 * margin;
    const QRectF disc(margin, margin, kSide, kSide);
    const QColor green = Palette::green();
    QImage shape = SoftShadow::clearImage(QSizeF(side, side), ratio);
    QPainter shapePainter(&shape);
    shapePainter.setRenderHint(QPainter::Antialiasing);
    shapePainter.setPen(Qt::NoPen);
    shapePainter.setBrush(Palette::withOpacity(green, kFillOpacity));
    shapePainter.drawEllipse(disc);
    shapePainter.end();
    // The disc's own shadow, so as faint as the disc is pale, under the disc and showing through it.
    m_picture = SoftShadow::cast(shape, Palette::withOpacity(green, kGlowOpacity), kGlowRadius);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPointF(0, 0), shape);
    const QRectF symbol(disc.center() - QPointF(kSymbolPixelSize / 2.0, kSymbolPixelSize / 2.0),
        QSizeF(kSymbolPixelSize, kSymbolPixelSize));
    Symbol::paint(painter, symbol, QStringLiteral("checkmark"), green);
    painter.end();
    return m_picture;
}

void ReadyCheckMark::paintEvent(QPaintEvent *)
{
    // At zero nothing is drawn, and the cached image is not even built.
    if (m_presence <= 0.0)
        return;
    const QImage &image = picture();
    QPainter painter(this);
    // Smoothing is needed only while scaled; at rest, the image maps pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_presence < 1.0);
    painter.setOpacity(m_presence);
    painter.translate(QRectF(rect()).center());
    painter.scale(m_presence, m_presence);
    // The image is drawn at its logical size and centred on the origin, which has been moved to
    // the widget's centre, so scaling shrinks it toward the middle: at presence 0.5 it is drawn at
    // half size and half opacity.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
}

} // namespace tallyvane
