// Paints the app icon and the provider logos into PNG files at build time. Every mark is our own simple drawing:
// a nod to each provider's symbol, never a copy of anyone's trademark. Logos that the app tints as a mask are
// drawn in black on transparent; the xAI mark keeps its own colours. With --app-icon it paints the app icon alone,
// once per size, into an icon theme's folder layout for installing.
#include "ui/components/ImageBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

constexpr int kLogoSide = 128;
constexpr int kIconSide = 256;

QPolygonF regularPolygon(QPointF centre, qreal radius, int corners, qreal startDegrees)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = qDegreesToRadians(startDegrees + 360.0 * i / corners);
        polygon << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return polygon;
}

// A star with `points` tips whose sides curve inwards, like a sparkle.
QPainterPath sparkle(QPointF centre, qreal radius, int points, qreal waist)
{
    QPainterPath path;
    for (int i = 0; i < points; ++i) {
        const qreal tip = qDegreesToRadians(-90.0 + 360.0 * i / points);
        const qreal nextTip = qDegreesToRadians(-90.0 + 360.0 * (i + 1) / points);
        const QPointF from = centre + QPointF(radius * qCos(tip), radius * qSin(tip));
        const QPointF to = centre + QPointF(radius * qCos(nextTip), radius * qSin(nextTip));
        const qreal middle = (tip + nextTip) / 2;
        const QPointF control = centre + QPointF(radius * waist * qCos(middle), radius * waist * qSin(middle));
        if (i == 0)
            path.moveTo(from);
        path.quadTo(control, to);
    }
    path.closeSubpath();
    return path;
}

// A hexagonal lattice: a ring hexagon around six small cells, in the spirit of a hexagon grid.
void paintOpenAI(QPainter &painter, qreal side)
{
    const QPointF centre(side / 2, side / 2);
    QPainterPath ring;
    ring.addPolygon(regularPolygon(centre, side * 0.46, 6, -90));
    ring.addPolygon(regularPolygon(centre, side * 0.36, 6, -90));
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, Qt::black);
    for (int i = 0; i < 6; ++i) {
        const qreal angle = qDegreesToRadians(-90.0 + 60.0 * i);
        const QPointF cell = centre + QPointF(side * 0.2 * qCos(angle), side * 0.2 * qSin(angle));
        painter.setBrush(Qt::black);
        painter.drawPolygon(regularPolygon(cell, side * 0.075, 6, 0));
    }
    painter.drawPolygon(regularPolygon(centre, side * 0.075, 6, 0));
}

// Two sparkles, a large and a small one.
void paintAnthropic(QPainter &painter, qreal side)
{
    painter.fillPath(sparkle(QPointF(side * 0.44, side * 0.56), side * 0.4, 4, 0.22), Qt::black);
    painter.fillPath(sparkle(QPointF(side * 0.8, side * 0.2), side * 0.15, 4, 0.25), Qt::black);
}

// A bolt crossing a dark disc, in its own colours.
void paintXAI(QPainter &painter, qreal side)
{
    const QRectF disc(side * 0.04, side * 0.04, side * 0.92, side * 0.92);
    QLinearGradient shade(disc.topLeft(), disc.bottomRight());
    shade.setColorAt(0, QColor(0x2B, 0x2D, 0x3A));
    shade.setColorAt(1, QColor(0x0E, 0x0F, 0x14));
    painter.setBrush(shade);
    painter.drawEllipse(disc);
    QPolygonF bolt;
    bolt << QPointF(0.56, 0.14) << QPointF(0.26, 0.56) << QPointF(0.47, 0.56) << QPointF(0.40, 0.86)
         << QPointF(0.74, 0.42) << QPointF(0.53, 0.42) << QPointF(0.62, 0.14);
    for (QPointF &point : bolt)
        point *= side;
    painter.setBrush(QColor(0xF5, 0xF3, 0xEE));
    painter.drawPolygon(bolt);
}

// A cut gem: a rhombus with a table facet, the facets showing as gaps in the mask.
void paintGemini(QPainter &painter, qreal side)
{
    QPainterPath gem;
    gem.moveTo(side * 0.5, side * 0.92);
    gem.lineTo(side * 0.06, side * 0.38);
    gem.lineTo(side * 0.26, side * 0.1);
    gem.lineTo(side * 0.74, side * 0.1);
    gem.lineTo(side * 0.94, side * 0.38);
    gem.closeSubpath();
    painter.fillPath(gem, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen facet(Qt::black, side * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(facet);
    painter.drawLine(QPointF(side * 0.1, side * 0.38), QPointF(side * 0.9, side * 0.38));
    painter.drawLine(QPointF(side * 0.36, side * 0.38), QPointF(side * 0.5, side * 0.86));
    painter.drawLine(QPointF(side * 0.64, side * 0.38), QPointF(side * 0.5, side * 0.86));
    painter.drawLine(QPointF(side * 0.36, side * 0.38), QPointF(side * 0.42, side * 0.12));
    painter.drawLine(QPointF(side * 0.64, side * 0.38), QPointF(side * 0.58, side * 0.12));
}

// The app icon: a blue tile with four tally strokes crossed by a fifth, and a small vane over them.
void paintAppIcon(QPainter &painter, qreal side)
{
    const QRectF tile(0, 0, side, side);
    QLinearGradient sky(tile.topLeft(), tile.bottomRight());
    sky.setColorAt(0, QColor(0x3A, 0x9B, 0xFF));
    sky.setColorAt(1, QColor(0x1B, 0x4F, 0xC9));
    painter.fillRect(tile, sky);
    QPen stroke(Qt::white, side * 0.065, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stroke);
    for (int i = 0; i < 4; ++i) {
        const qreal x = side * (0.3 + 0.13 * i);
        painter.drawLine(QPointF(x, side * 0.42), QPointF(x, side * 0.8));
    }
    QPen slash(QColor(0xFF, 0xD1, 0x4D), side * 0.065, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(slash);
    painter.drawLine(QPointF(side * 0.22, side * 0.74), QPointF(side * 0.78, side * 0.48));
    // The vane: a thin mast with an arrow that points the way the numbers go.
    painter.setPen(QPen(Qt::white, side * 0.03, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(side * 0.5, side * 0.14), QPointF(side * 0.5, side * 0.34));
    painter.drawLine(QPointF(side * 0.3, side * 0.24), QPointF(side * 0.66, side * 0.24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF {
        QPointF(side * 0.74, side * 0.24), QPointF(side * 0.64, side * 0.18), QPointF(side * 0.64, side * 0.3) });
    painter.drawPolygon(QPolygonF { QPointF(side * 0.3, side * 0.24), QPointF(side * 0.24, side * 0.18),
        QPointF(side * 0.27, side * 0.24), QPointF(side * 0.24, side * 0.3) });
}

bool paintTo(const QString &path, int side, const std::function<void(QPainter &, qreal)> &paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        paint(painter, side);
    }
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Each size is painted afresh rather than scaled down from the largest, so small icons keep crisp strokes.
int paintIconTheme(const QString &iconName, const QDir &themeDir, const QStringList &sides)
{
    bool ok = true;
    for (const QString &text : sides) {
        bool isNumber = false;
        const int side = text.toInt(&isNumber);
        if (!isNumber || side <= 0) {
            std::fprintf(stderr, "not an icon size: %s\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        if (!themeDir.mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(themeDir.filePath(folder)));
            return 1;
        }
        ok = paintTo(
                 themeDir.filePath(folder + QLatin1Char('/') + iconName + QStringLiteral(".png")), side, paintAppIcon)
            && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 5 && arguments.at(1) == QStringLiteral("--app-icon"))
        return paintIconTheme(arguments.at(2), QDir(arguments.at(3)), arguments.mid(4));
    if (argc != 2) {
        std::fprintf(
            stderr, "usage: %s OUTPUT_DIR\n       %s --app-icon ICON_NAME THEME_DIR SIZE...\n", argv[0], argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char *name;
        int side;
        std::function<void(QPainter &, qreal)> paint;
    } images[] = {
        { "openai", kLogoSide, paintOpenAI },
        { "anthropic", kLogoSide, paintAnthropic },
        { "xai", kLogoSide, paintXAI },
        { "gemini", kLogoSide, paintGemini },
        { "AppIcon", kIconSide, paintAppIcon },
    };
    bool ok = true;
    for (const auto &image : images) {
        const QString name = QString::fromLatin1(image.name);
        ok = paintTo(out.filePath(name + QStringLiteral(".png")), image.side, image.paint) && ok;
        // The smaller copies the app draws small images from, each painted afresh as the icon theme's sizes are.
        for (const int side : tallyvane::ImageBundle::kSmallerSides) {
            if (side < image.side)
                ok = paintTo(out.filePath(tallyvane::ImageBundle::sizedName(name, side) + QStringLiteral(".png")), side,
                         image.paint)
                    && ok;
        }
    }
    return ok ? 0 : 1;
}
