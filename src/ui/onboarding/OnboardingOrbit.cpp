#include "ui/onboarding/OnboardingOrbit.h"

#include "ui/components/AppBrandMark.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SoftShadow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tallyvane {

namespace {

// The share of the middle ring left open, in sixteenths of a degree as QPainter counts arcs.
constexpr int kGapSpan = 40 * 16;
constexpr int kFullTurn = 360 * 16;
// No faster than the screen shows frames, however large the ring.
constexpr int kShortestStep = 16;

// The insets are those of the 210-point square, scaled to whatever square the page gives.
qreal scaleOf(const QRectF &square)
{
    return square.width() / OnboardingOrbit::kSide;
}

QRectF inset(const QRectF &square, qreal value, qreal lineWidth)
{
    const qreal edge = value * scaleOf(square) + lineWidth / 2;
    return square.adjusted(edge, edge, -edge, -edge);
}

void paintOuterRing(QPainter &painter, const QRectF &square)
{
    const qreal width = OnboardingOrbit::kOuterWidth * scaleOf(square);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::withOpacity(Palette::cyan(), OnboardingOrbit::kOuterOpacity), width));
    painter.drawEllipse(inset(square, OnboardingOrbit::kOuterInset, width));
}

QRect ringBounds(const QRectF &square)
{
    const qreal edge = OnboardingOrbit::kMiddleInset * scaleOf(square);
    return square.adjusted(edge, edge, -edge, -edge).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// The middle ring, an arc with round ends, worked out pixel by pixel into image, which becomes the picture of bounds
// (the painter's coordinates) at the given scale; only the pixels within area are brought up to date. Stroked by
// QPainter, the ring's smoothed edges come to more spans than Qt's raster engine blends on the painting thread,
// however thin the band, and every frame would wake the pool. Here each pixel's coverage is its distance from the
// arc: away from the ends it does not depend on the angle, so a turn changes the pixels around the gap alone.
void drawMiddleRing(
    QImage &image, const QRect &bounds, const QRect &area, const QRectF &square, qreal rotation, qreal devicePixelRatio)
{
    const QSize size = (QSizeF(bounds.size()) * devicePixelRatio).toSize();
    if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // Only the band the ring can cover is written from here on.
        image.fill(Qt::transparent);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    const qreal scale = scaleOf(square);
    const qreal halfWidth = OnboardingOrbit::kMiddleWidth * scale * devicePixelRatio / 2;
    const qreal radius = (square.width() / 2 - OnboardingOrbit::kMiddleInset * scale) * devicePixelRatio - halfWidth;
    const QPointF centre = (square.center() - QPointF(bounds.topLeft())) * devicePixelRatio;
    const QColor colour = Palette::withOpacity(Palette::purple(), OnboardingOrbit::kMiddleOpacity);
    // Angles as QPainter counts them: anticlockwise from three o'clock; a growing rotation turns the ring clockwise.
    const qreal start = -rotation;
    const qreal span = (kFullTurn - kGapSpan) / 16.0;
    const auto endAt = [&](qreal degrees) {
        const qreal radians = qDegreesToRadians(degrees);
        return QPointF(radius * std::cos(radians), -radius * std::sin(radians));
    };
    const QPointF firstEnd = endAt(start);
    const QPointF lastEnd = endAt(start + span);
    const qreal inner = std::max(0.0, radius - halfWidth - 1);
    const qreal outer = radius + halfWidth + 1;
    const auto distanceTo = [](QPointF point, QPointF end) {
        const QPointF offset = point - end;
        return std::sqrt(QPointF::dotProduct(offset, offset));
    };
    const QRect pixels
        = QRectF(QPointF(area.topLeft() - bounds.topLeft()) * devicePixelRatio, QSizeF(area.size()) * devicePixelRatio)
              .toAlignedRect()
        & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qreal dy = y + 0.5 - centre.y();
        if (std::abs(dy) > outer)
            continue;
        // The row's pixels within the band, on either side of the inner circle.
        const qreal outerReach = std::sqrt(outer * outer - dy * dy);
        const qreal innerReach = std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : 0.0;
        const int first = std::max(pixels.left(), int(std::floor(centre.x() - outerReach - 0.5)));
        const int last = std::min(pixels.right(), int(std::ceil(centre.x() + outerReach - 0.5)));
        for (int x = first; x <= last; ++x) {
            const qreal dx = x + 0.5 - centre.x();
            if (std::abs(dx) < innerReach - 1) {
                x = std::max(x, int(std::floor(centre.x() + innerReach - 1.5)));
                continue;
            }
            const QPointF point(dx, dy);
            const qreal distance = std::sqrt(dx * dx + dy * dy);
            qreal along = qRadiansToDegrees(std::atan2(-dy, dx)) - start;
            along -= 360.0 * std::floor(along / 360.0);
            const qreal off = along <= span ? std::abs(distance - radius)
                                            : std::min(distanceTo(point, firstEnd), distanceTo(point, lastEnd));
            const qreal alpha = colour.alphaF() * std::clamp(halfWidth - off + 0.5, 0.0, 1.0);
            line[x] = alpha <= 0 ? 0
                                 : qRgba(int(colour.red() * alpha + 0.5), int(colour.green() * alpha + 0.5),
                                     int(colour.blue() * alpha + 0.5), int(255 * alpha + 0.5));
        }
    }
}

QRectF markFrame(const QRectF &square)
{
    const qreal side = OnboardingOrbit::kMarkSize * scaleOf(square);
    return QRectF(square.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

// The mark's glow: the shadow of the mark drawn alone on the orbit's square.
QImage glowOf(const QRectF &square, qreal devicePixelRatio)
{
    QImage mark = SoftShadow::clearImage(square.size(), devicePixelRatio);
    QPainter painter(&mark);
    AppBrandMark::paint(painter, markFrame(QRectF(QPointF(0, 0), square.size())), devicePixelRatio);
    painter.end();
    return SoftShadow::cast(mark, Palette::withOpacity(Palette::cyan(), OnboardingOrbit::kGlowOpacity),
        OnboardingOrbit::kGlowRadius * scaleOf(square));
}

// The layers in front of the middle ring: the disc, then the mark over its glow.
void paintFront(QPainter &painter, const QRectF &square, qreal devicePixelRatio)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), OnboardingOrbit::kDiscOpacity));
    painter.drawEllipse(inset(square, OnboardingOrbit::kDiscInset, 0));
    const QImage glow = glowOf(square, devicePixelRatio);
    PaintBands::draw(
        painter, square.toAlignedRect(), PaintBands::kFillRows, [&] { painter.drawImage(square.topLeft(), glow); });
    AppBrandMark::paint(painter, markFrame(square), devicePixelRatio);
}

} // namespace

OnboardingOrbit::OnboardingOrbit(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Tallyvane"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_turnTimer, &QTimer::timeout, this, &OnboardingOrbit::step);
}

void OnboardingOrbit::setRotation(qreal degrees)
{
    const QRect before = gapRect(m_rotation);
    m_rotation = degrees;
    update(QRegion(before) + gapRect(m_rotation));
}

void OnboardingOrbit::startTurning(int turnMilliseconds)
{
    m_turnMilliseconds = std::max(turnMilliseconds, 1);
    m_turnStart = m_rotation;
    m_turnClock.start();
    m_turnTimer.setInterval(stepMilliseconds());
    if (isVisible())
        m_turnTimer.start();
}

void OnboardingOrbit::stopTurning()
{
    m_turnMilliseconds = 0;
    m_turnTimer.stop();
}

int OnboardingOrbit::stepMilliseconds() const
{
    const qreal edge = square().width() / 2 - kMiddleInset * scaleOf(square());
    const qreal devicePixels = 2 * std::numbers::pi * edge * devicePixelRatioF();
    if (m_turnMilliseconds <= 0 || devicePixels <= 0)
        return kShortestStep;
    return std::max(kShortestStep, int(m_turnMilliseconds / devicePixels));
}

void OnboardingOrbit::step()
{
    const qreal turned = 360.0 * qreal(m_turnClock.elapsed() % m_turnMilliseconds) / m_turnMilliseconds;
    setRotation(std::fmod(m_turnStart + turned, 360.0));
    // A move to a screen of another scale changes how far a pixel is.
    if (const int interval = stepMilliseconds(); interval != m_turnTimer.interval())
        m_turnTimer.setInterval(interval);
}

void OnboardingOrbit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isTurning())
        m_turnTimer.start();
}

void OnboardingOrbit::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turnTimer.stop();
}

QSize OnboardingOrbit::sizeHint() const
{
    return QSize(kSide, kSide);
}

QSize OnboardingOrbit::minimumSizeHint() const
{
    return sizeHint();
}

QRectF OnboardingOrbit::square() const
{
    // On whole pixels, so the pictures of the still layers land on the pixels they were drawn for.
    const int side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

QRect OnboardingOrbit::ringRect() const
{
    return ringBounds(square()) & rect();
}

QRect OnboardingOrbit::gapRect(qreal rotation) const
{
    const QRectF square = this->square();
    const qreal scale = scaleOf(square);
    const qreal halfWidth = kMiddleWidth * scale / 2;
    const qreal radius = square.width() / 2 - kMiddleInset * scale - halfWidth;
    // Room for the round ends and the smoothed edge, in points and as an angle at the inner edge.
    const qreal margin = halfWidth + 2;
    if (radius <= 2 * margin)
        return ringRect();
    const qreal pad = qRadiansToDegrees(margin / (radius - margin));
    const qreal from = -rotation + (kFullTurn - kGapSpan) / 16.0 - pad;
    const qreal to = -rotation + 360.0 + pad;
    // The band's corners and points along it a few degrees apart, close enough that it bulges by far less than a
    // pixel between them.
    constexpr qreal kStep = 5;
    qreal left = square.right();
    qreal right = square.left();
    qreal top = square.bottom();
    qreal bottom = square.top();
    for (qreal degrees = from;; degrees = std::min(degrees + kStep, to)) {
        const qreal radians = qDegreesToRadians(degrees);
        for (const qreal distance : { radius - margin, radius + margin }) {
            const QPointF point
                = square.center() + QPointF(distance * std::cos(radians), -distance * std::sin(radians));
            left = std::min(left, point.x());
            right = std::max(right, point.x());
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
        if (degrees >= to)
            break;
    }
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    return box.toAlignedRect().adjusted(-1, -1, 1, 1) & ringRect();
}

void OnboardingOrbit::paint(QPainter &painter, const QRectF &square, qreal rotation, qreal devicePixelRatio)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintOuterRing(painter, square);
    QImage ring;
    const QRect bounds = ringBounds(square);
    drawMiddleRing(ring, bounds, bounds, square, rotation, devicePixelRatio);
    PaintBands::draw(painter, bounds, PaintBands::kLineRows, [&] { painter.drawImage(bounds.topLeft(), ring); });
    paintFront(painter, square, devicePixelRatio);
    painter.restore();
}

const OnboardingOrbit::Still &OnboardingOrbit::still()
{
    const qreal ratio = devicePixelRatioF();
    if (m_still.size == size() && m_still.devicePixelRatio == ratio)
        return m_still;
    m_still.size = size();
    m_still.devicePixelRatio = ratio;
    const QRectF square = this->square();
    m_still.behind = SoftShadow::clearImage(size(), ratio);
    QPainter behind(&m_still.behind);
    behind.setRenderHint(QPainter::Antialiasing);
    paintOuterRing(behind, square);
    behind.end();
    m_still.front = SoftShadow::clearImage(size(), ratio);
    QPainter front(&m_still.front);
    front.setRenderHint(QPainter::Antialiasing);
    paintFront(front, square, ratio);
    front.end();
    return m_still;
}

void OnboardingOrbit::paintEvent(QPaintEvent *event)
{
    const Still &layers = still();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect ring = ringRect();
    const QRect area = event->rect() & rect();
    drawMiddleRing(m_ring, ring, area, square(), m_rotation, devicePixelRatioF());
    // In bands, so no picture is blended on Qt's thread pool (see PaintBands).
    PaintBands::draw(painter, area, PaintBands::kLineRows, [&] {
        painter.drawImage(QPointF(0, 0), layers.behind);
        painter.drawImage(ring.topLeft(), m_ring);
        painter.drawImage(QPointF(0, 0), layers.front);
    });
}

} // namespace tallyvane
