#include "ui/theme/Theme.h"

#include "ui/theme/EmbeddedData.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <array>

namespace tallyvane::Theme {

namespace {

constexpr std::array kFontResources {
    ":/fonts/Inter-Regular.otf",
    ":/fonts/Inter-Medium.otf",
    ":/fonts/Inter-SemiBold.otf",
    ":/fonts/Inter-Bold.otf",
    ":/fonts/MaterialIcons-Regular.ttf",
};

bool g_installed = false;
bool g_fontsInstalled = false;

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Palette::windowBackground());
    palette.setColor(QPalette::WindowText, Palette::text());
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, Palette::material());
    palette.setColor(QPalette::Text, Palette::text());
    palette.setColor(QPalette::Button, Palette::material());
    palette.setColor(QPalette::ButtonText, Palette::text());
    palette.setColor(QPalette::Highlight, Palette::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, Palette::accent());
    palette.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Palette::text());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Palette::tertiaryText());
    palette.setColor(QPalette::Disabled, QPalette::Text, Palette::tertiaryText());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::tertiaryText());
    return palette;
}

// Fusion, with the text fields' clear button and the tool bars' overflow button drawn here. Fusion looks for the
// first in the desktop's icon theme, which means reading the theme folders from disk while the first window is built;
// it reads the second from image files, and finding the reader for those loads every image plugin on the system.
class AppStyle : public QProxyStyle {
public:
    AppStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (icon) {
        case SP_LineEditClearButton:
            return drawnIcon(m_clearIcon, &AppStyle::clearPixmap);
        case SP_ToolBarHorizontalExtensionButton:
            return drawnIcon(m_moreAcrossIcon, [](int side) { return morePixmap(side, Qt::Horizontal); });
        case SP_ToolBarVerticalExtensionButton:
            return drawnIcon(m_moreDownIcon, [](int side) { return morePixmap(side, Qt::Vertical); });
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }

    // Fusion fills a scroll bar's groove and handle with gradients, which along a vertical bar as tall as the view
    // are blended the slow way (see PaintBands); it also sets clips of its own, so the bar goes through band images.
    // Each of its parts puts one span on a row, so its bands can be taller than a rounded shape's.
    static constexpr int kScrollBarBandRows = 2 * PaintBands::kLineRows;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || bar == nullptr || bar->orientation != Qt::Vertical) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        PaintBands::drawThroughImages(*painter, option->rect, kScrollBarBandRows,
            [&](QPainter &band) { QProxyStyle::drawComplexControl(control, option, &band, widget); });
    }

private:
    // A grey disc with a white cross.
    static QPixmap clearPixmap(int side)
    {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::tertiaryText());
        const qreal inset = side / 8.0;
        const QRectF disc(inset, inset, side - 2 * inset, side - 2 * inset);
        PaintBands::draw(painter, pixmap.rect(), PaintBands::kFillRows, [&] { painter.drawEllipse(disc); });
        QPen cross(Qt::white, side / 10.0, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(cross);
        const qreal arm = disc.width() * 0.2;
        const QPointF center = disc.center();
        painter.drawLine(center + QPointF(-arm, -arm), center + QPointF(arm, arm));
        painter.drawLine(center + QPointF(-arm, arm), center + QPointF(arm, -arm));
        return pixmap;
    }

    // Two chevrons pointing where the hidden tools are: to the right, or down.
    static QPixmap morePixmap(int side, Qt::Orientation towards)
    {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        if (towards == Qt::Vertical) {
            painter.translate(side, 0);
            painter.rotate(90);
        }
        painter.setPen(QPen(Palette::secondaryText(), side / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal arm = side * 0.18;
        for (const qreal x : { side * 0.36, side * 0.62 }) {
            painter.drawPolyline(QPolygonF { QPointF(x - arm / 2, side / 2.0 - arm), QPointF(x + arm / 2, side / 2.0),
                QPointF(x - arm / 2, side / 2.0 + arm) });
        }
        return pixmap;
    }

    template <typename Draw> static const QIcon &drawnIcon(QIcon &icon, Draw draw)
    {
        if (icon.isNull()) {
            for (const int side : { 16, 32 })
                icon.addPixmap(draw(side));
        }
        return icon;
    }

    mutable QIcon m_clearIcon;
    mutable QIcon m_moreAcrossIcon;
    mutable QIcon m_moreDownIcon;
};

} // namespace

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    bool allFonts = true;
    // Registered from the program's own bytes, which Qt and FreeType then read in place; registered by their
    // resource paths, each would be copied once here and again for every weight drawn.
    for (const char *resource : kFontResources)
        allFonts
            = QFontDatabase::addApplicationFontFromData(embeddedData(QString::fromLatin1(resource))) >= 0 && allFonts;
    g_fontsInstalled = allFonts;
    QApplication::setStyle(new AppStyle);
    QApplication::setPalette(lightPalette());
    QApplication::setFont(Typography::font(TextStyle::body));
}

bool fontsInstalled()
{
    return g_fontsInstalled;
}

} // namespace tallyvane::Theme
