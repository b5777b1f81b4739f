/*
 * Draws the app icon as a fixed-size rounded square with a drop shadow, or a symbol when the
 * bundle has no icon. setInput clamps the size and refreshes geometry; paintEvent centres a square
 * of that size and hands it to the static paint, which other views can call too. Each icon lookup
 * goes back to ImageBundle and asks for a copy matched to the pixel size on the current screen.
 */
#include "ui/components/AppBrandMark.h"

#include "ui/components/ImageBundle.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tallyvane {

AppBrandMark::AppBrandMark(QWidget *parent)
    : AppBrandMark(Input { kDefaultSize }, parent)
{
}

AppBrandMark::AppBrandMark(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Tallyvane app icon"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    // The shadow is an effect on the whole widget, so paint() itself draws none.
    shadow->setColor(Palette::withOpacity(Qt::black, Palette::kShadowOpacity));
    shadow->setBlurRadius(kShadowRadius);
    shadow->setOffset(0, kShadowOffsetY);
    setGraphicsEffect(shadow);
    setInput(input);
}

void AppBrandMark::setInput(const Input &input)
{
    m_input = input;
    // A NaN, infinite or negative size becomes 0, so sizeHint never rounds a bad value into a
    // side.
    if (!std::isfinite(m_input.size) || m_input.size < 0)
        m_input.size = 0;
    updateGeometry();
    update();
}

std::optional<QImage> AppBrandMark::appIcon()
{
    return ImageBundle::image(QStringLiteral("AppIcon"), QStringLiteral("png"));
}

std::optional<QImage> AppBrandMark::appIcon(qreal pixelSide)
{
    return ImageBundle::image(QStringLiteral("AppIcon"), QStringLiteral("png"), pixelSide);
}

std::optional<QImage> AppBrandMark::icon() const
{
    // Logical size times the device pixel ratio: 42 at ratio 2 asks for an 84-pixel copy.
    return appIcon(m_input.size * devicePixelRatioF());
}

QIcon AppBrandMark::windowIcon()
{
    if (const auto icon = appIcon())
        return QIcon(QPixmap::fromImage(*icon));
    // With no bundled icon, the window icon is painted at 256 pixels, inset like the widget's own
    // fallback.
    constexpr int kSide = 256;
    QImage fallback(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    fallback.fill(Qt::transparent);
    QPainter painter(&fallback);
    const qreal inset = kSide * kFallbackInset;
    Symbol::paint(painter, QRectF(0, 0, kSide, kSide).adjusted(inset, inset, -inset, -inset),
        QString::fromLatin1(kFallbackSymbol), Palette::accent());
    painter.end();
    return QIcon(QPixmap::fromImage(fallback));
}

QString AppBrandMark::symbolName() const
{
    return usesFallback() ? QString::fromLatin1(kFallbackSymbol) : QString();
}

bool AppBrandMark::usesFallback() const
{
    // Decided by a fresh lookup on each call, not stored, so symbolName follows the bundle.
    return !icon().has_value();
}

QSize AppBrandMark::sizeHint() const
{
    // Rounded up: a size of 42.5 asks for 43 pixels, so the mark is never cut short.
    const int side = static_cast<int>(std::ceil(m_input.size));
    return QSize(side, side);
}

QSize AppBrandMark::minimumSizeHint() const
{
    return sizeHint();
}

void AppBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal side = m_input.size;
    // Centred in whatever space the layout gives, since the widget can be larger than its hint.
    paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), devicePixelRatioF());
}

void AppBrandMark::paint(QPainter &painter, const QRectF &frame, qreal devicePixelRatio)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The radius scales with the side: 42 × 0.22 ≈ 9.24.
    const qreal radius = frame.width() * kCornerRatio;
    QPainterPath clip;
    clip.addRoundedRect(frame, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    // A window moved to a screen of another scale draws from a copy fit for it.
    if (const std::optional<QImage> image = appIcon(frame.width() * devicePixelRatio)) {
        // Fill the square, keeping the aspect ratio; what overflows is cut by the rounded clip.
        const QSizeF filled = QSizeF(image->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        PaintBands::draw(painter, frame.toAlignedRect(), PaintBands::kFillRows, [&] {
            painter.drawImage(
                QRectF(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), *image);
        });
    } else {
        const qreal inset = frame.width() * kFallbackInset;
        Symbol::paint(painter, frame.adjusted(inset, inset, -inset, -inset), QString::fromLatin1(kFallbackSymbol),
            Palette::accent());
    }
    // restore() undoes the clip and render hints, leaving the caller's painter as it was.
    painter.restore();
}

} // namespace tallyvane
