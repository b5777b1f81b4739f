#include "ui/components/ProviderLogo.h"

#include "ui/components/ImageBundle.h"
#include "ui/theme/Symbol.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

const QString kExtension = QStringLiteral("png");

QImage tinted(const QImage &mask, const QColor &color)
{
    QImage result = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

// A size that is not a positive finite number draws nothing rather than something enormous.
qreal sanitizedSize(qreal size)
{
    return std::isfinite(size) && size > 0 ? size : 0;
}

} // namespace

ProviderLogo::ProviderLogo(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setInput(input);
}

void ProviderLogo::setInput(const Input &input)
{
    m_input = input;
    m_input.size = sanitizedSize(input.size);
    // Read once per provider rather than on every paint: the bundle does not change under a running view.
    m_image = logoImage(m_input.provider);
    setAccessibleName(displayName(m_input.provider));
    updateGeometry();
    update();
}

QStringList ProviderLogo::resourceNames(AIProvider provider)
{
    return { rawValue(provider), QStringLiteral("ProviderIcons/") + rawValue(provider) };
}

bool ProviderLogo::isTemplate(AIProvider provider)
{
    return provider != AIProvider::xAI;
}

std::optional<QImage> ProviderLogo::logoImage(AIProvider provider)
{
    for (const QString &name : resourceNames(provider)) {
        if (ImageBundle::path(name, kExtension))
            return ImageBundle::image(name, kExtension);
    }
    return std::nullopt;
}

QString ProviderLogo::symbolName() const
{
    return usesFallback() ? systemImage(m_input.provider) : QString();
}

bool ProviderLogo::usesFallback() const
{
    return !m_image.has_value();
}

QRectF ProviderLogo::contentRect() const
{
    if (!usesFallback())
        return frame();
    const qreal inset = m_input.size * kFallbackInset;
    return frame().adjusted(inset, inset, -inset, -inset);
}

QRectF ProviderLogo::frame() const
{
    const qreal side = m_input.size;
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

QSize ProviderLogo::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_input.size));
    return QSize(side, side);
}

QSize ProviderLogo::minimumSizeHint() const
{
    return sizeHint();
}

void ProviderLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor foreground = palette().color(foregroundRole());
    if (!m_image) {
        Symbol::paint(painter, contentRect(), systemImage(m_input.provider), foreground);
        return;
    }
    // Fit, never crop: a logo that is not square sits letterboxed in the square.
    const QRectF square = frame();
    const QSizeF fitted = QSizeF(m_image->size()).scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, isTemplate(m_input.provider) ? tinted(*m_image, foreground) : *m_image);
}

} // namespace tallyvane
