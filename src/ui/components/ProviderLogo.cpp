#include "ui/components/ProviderLogo.h"

#include "ui/components/ImageBundle.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/Symbol.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

const QString kExtension = QStringLiteral("png");
// Sizes times colours times providers stay few; the bound only guards against a caller that varies them freely.
constexpr qsizetype kMaxRenderedLogos = 64;

struct RenderKey {
    AIProvider provider;
    int width;
    int height;
    QRgb tint; // 0 for a logo drawn in its own colours
    bool operator==(const RenderKey &) const = default;
};

size_t qHash(const RenderKey &key, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(key.provider), key.width, key.height, key.tint);
}

// The decoded logos and their scaled, tinted copies, for the whole process. Both are dropped when the bundle's
// folder changes.
struct LogoCache {
    quint64 generation = 0;
    QHash<int, std::optional<QString>> names; // by provider: the first of its bundle names that exists
    QHash<RenderKey, QImage> rendered;

    void sync()
    {
        if (generation == ImageBundle::generation())
            return;
        generation = ImageBundle::generation();
        names.clear();
        rendered.clear();
    }
};

LogoCache &cache()
{
    static LogoCache instance;
    return instance;
}

QImage renderedLogo(AIProvider provider, const QImage &image, QSize pixels, const QColor &foreground)
{
    const bool tinted = ProviderLogo::isTemplate(provider);
    const RenderKey key { provider, pixels.width(), pixels.height(), tinted ? foreground.rgba() : 0 };
    LogoCache &logos = cache();
    const auto found = logos.rendered.constFind(key);
    if (found != logos.rendered.cend())
        return *found;
    QImage result = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tinted) {
        // A template logo is a mask: only its shape is kept, filled with the colour of the text around it.
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), foreground);
    }
    if (logos.rendered.size() >= kMaxRenderedLogos)
        logos.rendered.clear();
    logos.rendered.insert(key, result);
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
    ReaderText::setName(this, displayName(m_input.provider));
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

namespace {

// The first of the provider's bundle names whose file exists, looked up once per provider and bundle folder.
std::optional<QString> bundleName(AIProvider provider)
{
    LogoCache &logos = cache();
    logos.sync();
    auto found = logos.names.constFind(static_cast<int>(provider));
    if (found == logos.names.cend()) {
        std::optional<QString> name;
        for (const QString &candidate : ProviderLogo::resourceNames(provider)) {
            if (ImageBundle::path(candidate, kExtension)) {
                name = candidate;
                break;
            }
        }
        found = logos.names.insert(static_cast<int>(provider), name);
    }
    return *found;
}

} // namespace

std::optional<QImage> ProviderLogo::logoImage(AIProvider provider)
{
    const std::optional<QString> name = bundleName(provider);
    return name ? ImageBundle::image(*name, kExtension) : std::nullopt;
}

std::optional<QImage> ProviderLogo::logoImage(AIProvider provider, qreal pixelSide)
{
    const std::optional<QString> name = bundleName(provider);
    return name ? ImageBundle::image(*name, kExtension, pixelSide) : std::nullopt;
}

void ProviderLogo::paint(QPainter &painter, const QRectF &square, AIProvider provider, const QColor &foreground)
{
    if (square.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const std::optional<QImage> image = logoImage(provider, std::max(square.width(), square.height()) * ratio);
    if (!image) {
        const qreal inset = square.width() * kFallbackInset;
        Symbol::paint(painter, square.adjusted(inset, inset, -inset, -inset), systemImage(provider), foreground);
        return;
    }
    // Fit, never crop: a logo that is not square sits letterboxed in the square.
    const QSizeF fitted = QSizeF(image->size()).scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    const QSize pixels(std::max(1, qRound(fitted.width() * ratio)), std::max(1, qRound(fitted.height() * ratio)));
    const QImage drawn = renderedLogo(provider, *image, pixels, foreground);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, drawn, QRectF(drawn.rect()));
    painter.restore();
}

QString ProviderLogo::symbolName() const
{
    return usesFallback() ? systemImage(m_input.provider) : QString();
}

bool ProviderLogo::usesFallback() const
{
    return !logoImage(m_input.provider, m_input.size * devicePixelRatioF()).has_value();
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
    paint(painter, frame(), m_input.provider, palette().color(foregroundRole()));
}

} // namespace tallyvane
