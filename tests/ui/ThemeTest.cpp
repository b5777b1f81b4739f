/*
 * Tests the app's theme layer: embedded fonts, style icons, palette roles, text styles, icon-name
 * lookup, and the custom widgets and painting and measuring helpers built on them. Most tests
 * compare against an independent reference rather than fixed numbers. Banded painting is checked
 * against one whole drawing and rounded boxes against a hand-drawn rounded rect. Label size hints
 * are checked against a plain QLabel, WrapMeasure against QFontMetrics word wrapping, and cached
 * label heights against a freshly built label. Widgets are rendered and their pixels counted with
 * helpers from the test support header.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/theme/CapsuleBadge.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/ElidedNote.h"
#include "ui/theme/Labels.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/PlainLabel.h"
#include "ui/theme/RoundedBox.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Theme.h"
#include "ui/theme/Typography.h"
#include "ui/theme/WrapMeasure.h"
#include "ui/theme/WrappedLabel.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace tallyvane {
namespace {

TEST(Theme, EmbeddedFontsAreInTheResourcesAndRegistered)
{
    // The resources must exist and Theme::fontsInstalled must report success; QFontInfo then
    // reports the family that actually resolved, so a font that failed to register would show up
    // as a fallback family.
    for (const char *resource :
        { ":/fonts/Inter-Regular.otf", ":/fonts/Inter-SemiBold.otf", ":/fonts/MaterialIcons-Regular.ttf" })
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(resource))) << resource;
    EXPECT_TRUE(Theme::fontsInstalled());
    EXPECT_EQ(QFontInfo(Typography::font(TextStyle::body)).family(), QStringLiteral("Inter"));
    EXPECT_EQ(QFontInfo(Symbol::font(16)).family(), QStringLiteral("Material Icons"));
}

// The ink's bounding box in an icon drawn on transparent.
QRect inkBounds(const QImage &image)
{
    // The rectangle starts empty and grows by union with each inked pixel; an image with no inked
    // pixel leaves it empty, which the caller asserts against.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels with alpha 64 or below count as antialiasing fringe, not ink.
            if (qAlpha(image.pixel(x, y)) > 64)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

TEST(Theme, ToolBarsOverflowButtonIsDrawnByTheAppAndPointsWhereTheHiddenToolsAre)
{
    QStyle *style = QApplication::style();
    const QIcon across = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon down = style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    // Both icons are rendered at 32 pixels, and their ink's shape shows the direction: two
    // chevrons side by side make a wider-than-tall box, stacked ones a taller-than-wide one.
    const QRect acrossInk = inkBounds(across.pixmap(32).toImage());
    const QRect downInk = inkBounds(down.pixmap(32).toImage());
    ASSERT_FALSE(acrossInk.isEmpty());
    ASSERT_FALSE(downInk.isEmpty());
    EXPECT_GT(acrossInk.width(), acrossInk.height()) << "two chevrons side by side";
    EXPECT_GT(downInk.height(), downInk.width()) << "two chevrons one above the other";

    // A tool bar's own overflow button shows it.
    QToolBar toolBar;
    // This object name finds the tool bar's own extension button; equal cache keys show it holds
    // the very icon the style returns, not just a similar one.
    auto *extension = toolBar.findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->icon().cacheKey(), across.cacheKey());
}

TEST(Palette, TintsTurnIntoTheRoleColours)
{
    const struct {
        Tint tint;
        QColor expected;
    } cases[] = {
        { Tint::green, QColor(0x28, 0xCD, 0x41) },
        { Tint::orange, QColor(0xFF, 0x95, 0x00) },
        { Tint::red, QColor(0xFF, 0x3B, 0x30) },
        { Tint::secondary, Palette::secondaryText() },
    };
    // Each tint maps to its role colour; the secondary tint follows Palette::secondaryText rather
    // than a fixed value.
    for (const auto &c : cases)
        EXPECT_EQ(Palette::tint(c.tint), c.expected) << static_cast<int>(c.tint);
    EXPECT_EQ(Palette::accent(), QColor(0x00, 0x7A, 0xFF));
    // Secondary text is the text colour itself at about half alpha, and tertiary text is more
    // transparent still.
    EXPECT_EQ(Palette::secondaryText().rgb(), Palette::text().rgb());
    EXPECT_NEAR(Palette::secondaryText().alphaF(), 0.5, 0.01);
    EXPECT_LT(Palette::tertiaryText().alphaF(), Palette::secondaryText().alphaF());
    EXPECT_NEAR(Palette::withOpacity(Palette::red(), 0.12).alphaF(), 0.12, 0.01);
}

TEST(Palette, MaterialIsWhiteAtThreeQuartersOverTheWindow)
{
    const QColor window = Palette::windowBackground();
    const QColor material = Palette::material();
    EXPECT_EQ(material.alpha(), 255);
    // Material is an opaque blend, each channel being a quarter window plus three quarters white;
    // a window channel of 236, for example, gives qRound(191.25 + 59) = 250.
    EXPECT_EQ(material.red(), qRound(255 * 0.75 + window.red() * 0.25));
    EXPECT_EQ(material.blue(), qRound(255 * 0.75 + window.blue() * 0.25));
}

TEST(Typography, TextStylesHaveTheirPixelSizesAndWeights)
{
    const struct {
        TextStyle style;
        int pixels;
        QFont::Weight weight;
    } cases[] = {
        { TextStyle::largeTitle, 26, QFont::Normal },
        { TextStyle::title, 22, QFont::Normal },
        { TextStyle::title2, 17, QFont::Normal },
        { TextStyle::title3, 15, QFont::Normal },
        { TextStyle::headline, 13, QFont::DemiBold },
        { TextStyle::body, 13, QFont::Normal },
        { TextStyle::callout, 12, QFont::Normal },
        { TextStyle::subheadline, 11, QFont::Normal },
        { TextStyle::footnote, 10, QFont::Normal },
        { TextStyle::caption, 10, QFont::Normal },
        { TextStyle::caption2, 10, QFont::Normal },
    };
    // Each style must give its exact pixel size and weight; in the table only headline is
    // DemiBold.
    for (const auto &c : cases) {
        const QFont font = Typography::font(c.style);
        EXPECT_EQ(font.pixelSize(), c.pixels) << static_cast<int>(c.style);
        EXPECT_EQ(font.weight(), c.weight) << static_cast<int>(c.style);
    }
    // A weight passed as the second argument overrides the style's own weight.
    EXPECT_EQ(Typography::font(TextStyle::caption, QFont::Medium).weight(), QFont::Medium);
}

TEST(Symbol, EveryNameMapsToAGlyphTheEmbeddedFontHas)
{
    // The embedded icon font at 24 pixels, read directly so glyph coverage can be queried per
    // character.
    const QRawFont icons = QRawFont::fromFont(Symbol::font(24));
    ASSERT_TRUE(icons.isValid());
    const QStringList names = Symbol::names();
    EXPECT_GE(names.size(), 50);
    // Each listed name must resolve to a code point and the font must have a glyph for it; a name
    // without a glyph would draw as a missing-glyph box.
    for (const QString &name : names) {
        const auto glyph = Symbol::codepoint(name);
        ASSERT_TRUE(glyph.has_value()) << name.toStdString();
        EXPECT_TRUE(icons.supportsCharacter(static_cast<uint>(*glyph))) << name.toStdString();
    }
    EXPECT_EQ(Symbol::codepoint(QStringLiteral("bolt.fill")), char32_t(0xEA0B));
    // Unknown names and the empty name both give no code point rather than a default.
    EXPECT_FALSE(Symbol::codepoint(QStringLiteral("no.such.symbol")).has_value());
    EXPECT_FALSE(Symbol::codepoint(QString()).has_value());
}

TEST(SymbolView, KeepsItsNameAndDrawsAGlyphOrAPlaceholder)
{
    SymbolView known(QStringLiteral("checkmark.circle.fill"), 24, Palette::green());
    // The name is kept as given, even when it is unknown, so it can be read back from the widget.
    EXPECT_EQ(known.property("symbolName").toString(), QStringLiteral("checkmark.circle.fill"));
    const QImage glyph = test::render(&known);
    EXPECT_GT(test::pixelsNear(glyph, Palette::green()), 100) << "a filled circle covers most of the square";

    SymbolView unknown(QStringLiteral("no.such.symbol"), 24, Palette::green());
    EXPECT_EQ(unknown.property("symbolName").toString(), QStringLiteral("no.such.symbol"));
    const QImage placeholder = test::render(&unknown);
    // An unknown name draws a placeholder: none of its ink is in the requested colour, yet more
    // than 10 pixels differ from the window background.
    EXPECT_EQ(test::pixelsNear(placeholder, Palette::green()), 0);
    EXPECT_GT(test::inkPixels(placeholder, Palette::windowBackground()), 10);
}

TEST(RoundedBox, CapsuleRoundsTheShortSideFullyAndRadiiAreCapped)
{
    RoundedBox capsule(RoundedBox::tinted(Palette::red(), 0.12, RoundedBox::kCapsule));
    capsule.resize(80, 20);
    // A capsule's radius is half its shorter side: 80 by 20 gives 10.
    EXPECT_DOUBLE_EQ(capsule.effectiveRadius(), 10);
    RoundedBox card(RoundedBox::material(14));
    card.resize(200, 100);
    EXPECT_DOUBLE_EQ(card.effectiveRadius(), 14);
    card.resize(200, 10);
    // A fixed radius is capped at half the shorter side: 14 fits a height of 100, but a height of
    // 10 caps it at 5.
    EXPECT_DOUBLE_EQ(card.effectiveRadius(), 5);
    EXPECT_EQ(RoundedBox::material(14).fill, Palette::material());
    EXPECT_EQ(RoundedBox::material(14).outline, Palette::separator());
}

TEST(RoundedBox, PaintsFillCornersAndOutline)
{
    // Look is fill, radius and outline; a red fill with an accent outline makes each part
    // separately visible.
    RoundedBox box(RoundedBox::Look { Palette::red(), 14, Palette::accent() });
    box.resize(100, 60);
    const QImage image = test::render(&box);
    EXPECT_EQ(image.pixelColor(50, 30), Palette::red());
    // The top-left pixel lies outside the 14-pixel corner curve, so the background shows through.
    EXPECT_EQ(image.pixelColor(0, 0), Palette::windowBackground()) << "the corner is rounded off";
    EXPECT_GT(test::pixelsNear(image, Palette::accent(), 40), 200) << "the outline runs all around";
}

// Opaque or translucent, outlined or not, a box as tall as a card list draws exactly what one whole drawing of it does.
TEST(RoundedBox, ATallBoxDrawsWhatOneWholeDrawingOfItDoes)
{
    const std::vector<std::pair<const char *, RoundedBox::Look>> looks = {
        { "material", RoundedBox::material(14) },
        { "translucent and outlined", { Palette::withOpacity(Palette::accent(), 0.3), 14, Palette::separator() } },
        { "tinted capsule", RoundedBox::tinted(Palette::red(), Palette::kStatusFillOpacity, RoundedBox::kCapsule) },
    };
    // Each look is compared exactly against a hand-drawn rounded rect, at a height of 400 like a
    // long card list.
    for (const auto &[name, look] : looks) {
        RoundedBox box(look);
        box.resize(240, 400);
        const QImage drawn = test::render(&box);

        // The reference image starts from the window background, matching the background the
        // rendered box is compared against.
        QImage whole(drawn.size(), drawn.format());
        whole.fill(Palette::windowBackground());
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool outlined = look.outline.alpha() > 0;
        // With an outline, the rect is inset half a pixel so the 1-pixel pen lies on pixel
        // centres, and the radius shrinks by the same half; without one, the fill covers the full
        // rect.
        const qreal half = outlined ? 0.5 : 0.0;
        const qreal radius = box.effectiveRadius() - half;
        painter.setBrush(look.fill);
        painter.setPen(outlined ? QPen(look.outline, 1) : QPen(Qt::NoPen));
        painter.drawRoundedRect(QRectF(box.rect()).adjusted(half, half, -half, -half), radius, radius);
        painter.end();
        EXPECT_TRUE(drawn == whole) << name;
    }
}

// Drawn in bands or whole: the same pixels, at either scale, and inside a clip the painter already had, which it
// still has afterwards.
TEST(PaintBands, DrawTheSamePixelsAsOneWholeDrawing)
{
    // A 40 by 40 picture drawn into a 180 by 300 box is scaled up, and the half-pixel origin puts
    // every edge between pixels, so antialiasing and smoothing both matter.
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Palette::withOpacity(Palette::green(), 0.6));
    const QRectF box(3.5, 4.5, 180, 300);
    const std::vector<std::pair<const char *, std::function<void(QPainter &)>>> drawings = {
        { "translucent rounded fill",
            [&](QPainter &painter) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Palette::withOpacity(Palette::accent(), 0.3));
                painter.drawRoundedRect(box, 40, 40);
            } },
        { "translucent outline",
            [&](QPainter &painter) {
                painter.setPen(QPen(Palette::separator(), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(box, 12, 12);
            } },
        { "hairline", [](QPainter &painter) { painter.fillRect(QRect(150, 0, 1, 320), Palette::separator()); } },
        { "scaled picture",
            [&](QPainter &painter) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(box, picture);
            } },
    };
    // Each drawing is checked at both scales, with and without a clip already on the painter: 16
    // exact comparisons in all.
    for (const qreal ratio : { 1.0, 2.0 }) {
        for (const bool clipped : { false, true }) {
            for (const auto &[name, draw] : drawings) {
                // Structured bindings cannot be captured by a lambda before C++20, so draw is
                // bound through an init-capture instead.
                const auto paint = [&, &draw = draw](bool banded) {
                    // The logical size stays 200 by 320; at ratio 2 the backing image is 400 by
                    // 640 pixels.
                    QImage image((QSizeF(200, 320) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Palette::windowBackground());
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    if (clipped) {
                        QPainterPath oval;
                        oval.addEllipse(QRectF(10, 20, 170, 260));
                        // The oval clip is set before drawing, so banded drawing must intersect
                        // each band with it rather than replace it.
                        painter.setClipPath(oval);
                    }
                    if (banded)
                        PaintBands::draw(painter, QRect(0, 0, 200, 320), PaintBands::kFillRows, [&] { draw(painter); });
                    else
                        draw(painter);
                    // The painter must end with clipping exactly as it began: still clipped when
                    // it was, and not clipped when it was not.
                    EXPECT_EQ(painter.hasClipping(), clipped);
                    painter.end();
                    return image;
                };
                // The two images must match pixel for pixel, not merely nearly.
                EXPECT_TRUE(paint(true) == paint(false)) << name << " at " << ratio << (clipped ? ", clipped" : "");
            }
        }
    }
}

// Drawing that sets its own clip, drawn through band images: what it draws straight onto the painter, at either scale.
// A translucent colour is rounded twice on the way (onto the clear band, then onto the painter), so to within two
// levels; blended once per band instead, it would be many levels darker.
TEST(PaintBands, ThroughImagesDrawWhatDrawingStraightOnDoesThoughItSetsItsOwnClip)
{
    // The drawing sets its own clip rect partway through, so the band mechanism must not let that
    // clip replace or escape its own band bounds.
    const auto draw = [](QPainter &painter) {
        QLinearGradient gradient(0, 0, 60, 0);
        gradient.setColorAt(0, Palette::withOpacity(Palette::accent(), 0.4));
        gradient.setColorAt(1, Palette::withOpacity(Palette::green(), 0.8));
        painter.fillRect(QRect(10, 5, 60, 300), gradient);
        painter.setClipRect(QRect(20, 40, 40, 200));
        painter.fillRect(QRect(0, 0, 80, 320), Palette::separator());
    };
    for (const qreal ratio : { 1.0, 2.0 }) {
        const auto paint = [&](bool banded) {
            QImage image((QSizeF(80, 320) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Palette::windowBackground());
            QPainter painter(&image);
            if (banded)
                PaintBands::drawThroughImages(painter, QRect(0, 0, 80, 320), PaintBands::kLineRows, draw);
            else
                draw(painter);
            painter.end();
            return image;
        };
        const QImage banded = paint(true);
        const QImage straight = paint(false);
        ASSERT_EQ(banded.size(), straight.size());
        // The largest difference in any colour channel over all pixels; alpha is not compared.
        int furthest = 0;
        for (int y = 0; y < banded.height(); ++y) {
            for (int x = 0; x < banded.width(); ++x) {
                const QRgb one = banded.pixel(x, y);
                const QRgb other = straight.pixel(x, y);
                furthest = std::max({ furthest, std::abs(qRed(one) - qRed(other)),
                    std::abs(qGreen(one) - qGreen(other)), std::abs(qBlue(one) - qBlue(other)) });
            }
        }
        EXPECT_LE(furthest, 2) << "at " << ratio;
    }
}

// The app's style draws a tall vertical scroll bar its own way, and it looks as Fusion's.
TEST(Theme, ATallScrollBarLooksAsFusionDrawsIt)
{
    // QStyleFactory::create hands back a new style the caller owns, so unique_ptr deletes it at
    // the end of the test.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto draw = [](QStyle *style) {
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(style);
        // A page step larger than the whole range makes the handle fill most of the 600-pixel
        // track, so the tall handle is what gets drawn.
        bar.setRange(0, 40);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 600);
        return test::render(&bar);
    };
    // Both renderings must match exactly.
    EXPECT_TRUE(draw(QApplication::style()) == draw(fusion.get()));
}

TEST(LinearBar, KeepsItsValueBetweenZeroAndOne)
{
    const struct {
        qreal given;
        qreal kept;
    } cases[] = {
        { 0.68, 0.68 },
        { -1, 0 },
        { 3, 1 },
        { std::numeric_limits<qreal>::quiet_NaN(), 0 },
        { std::numeric_limits<qreal>::infinity(), 0 },
    };
    LinearBar bar;
    for (const auto &c : cases) {
        bar.setValue(c.given);
        EXPECT_DOUBLE_EQ(bar.value(), c.kept) << c.given;
    }
}

TEST(LinearBar, FillsFromTheLeftInItsTint)
{
    LinearBar bar;
    bar.setValue(0.5);
    bar.setTint(Palette::red());
    bar.resize(200, 6);
    const QImage image = test::render(&bar);
    // At 0.5 on a 200-pixel bar, x = 50 lies in the fill and x = 150 in the unfilled part.
    EXPECT_EQ(image.pixelColor(50, 3), Palette::red());
    EXPECT_NE(image.pixelColor(150, 3), Palette::red());
}

TEST(ElidedLabel, CutsALongTextButKeepsItWhole)
{
    const QString name = QStringLiteral("A very long subscription name that will never fit");
    ElidedLabel label(name);
    label.resize(80, 20);
    // text() keeps the whole string while visibleText() is the cut one, so a cut display loses
    // nothing.
    EXPECT_EQ(label.text(), name);
    EXPECT_TRUE(label.visibleText().endsWith(QChar(0x2026)));
    // The cut text ends in an ellipsis and fits the 80-pixel width.
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.visibleText()), 80);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.resize(1000, 20);
    // Widening the label restores the whole text, so the cut is redone on resize.
    EXPECT_EQ(label.visibleText(), name);
}

TEST(Labels, KeepTheirColourInsideAButton)
{
    // A button's text colour is the plain text colour; a coloured label inside it must not fall back to it.
    QPushButton button;
    auto *layout = new QHBoxLayout(&button);
    // Labels::plain builds a plain-text label with a style, a colour and a weight.
    QLabel *plain = Labels::plain(QStringLiteral("Add Account"), TextStyle::body, Palette::accent(), QFont::Bold);
    auto *elided = new ElidedLabel(QStringLiteral("Research agent"));
    Labels::setColor(elided, Palette::red());
    layout->addWidget(plain);
    layout->addWidget(elided);
    // The button is sized to its layout's hint and the layout activated, so both labels have real
    // geometry before they are grabbed.
    button.resize(layout->sizeHint());
    button.layout()->activate();

    EXPECT_EQ(plain->palette().color(plain->foregroundRole()), Palette::accent());
    EXPECT_EQ(elided->palette().color(elided->foregroundRole()), Palette::red());
    EXPECT_EQ(Labels::color(plain), Palette::accent());
    // Checking rendered pixels as well as the palette catches a colour that is set but not
    // painted.
    EXPECT_GT(test::pixelsNear(plain->grab().toImage(), Palette::accent(), 40), 10);
    EXPECT_GT(test::pixelsNear(elided->grab().toImage(), Palette::red(), 40), 10);
}

TEST(WrappedLabel, HeightFollowsTheWidthItWillReallyGet)
{
    const QString text
        = QString(QStringLiteral("Add an account to start tracking limits, reset times, and freshness. ")).repeated(4);
    WrappedLabel label(text);
    Typography::apply(&label, TextStyle::body);
    label.setMaximumWidth(300);
    const int atCap = label.heightForWidth(300);
    EXPECT_GT(atCap, 2 * label.fontMetrics().lineSpacing());
    const struct {
        int offered;
        bool taller;
    } cases[] = { { 300, false }, { 600, false }, { 2000, false }, { 150, true } };
    for (const auto &c : cases) {
        const int height = label.heightForWidth(c.offered);
        EXPECT_EQ(height > atCap, c.taller) << c.offered;
        EXPECT_GE(height, atCap) << c.offered << ": never the height of lines wider than the cap";
    }
    // A long text's hint is the cap and the height at the cap; a short text's hint is narrower and
    // its height matches heightForWidth at that width.
    EXPECT_EQ(label.sizeHint().width(), 300);
    EXPECT_EQ(label.sizeHint().height(), atCap);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);

    WrappedLabel shortText(QStringLiteral("Removed."));
    shortText.setMaximumWidth(300);
    EXPECT_LT(shortText.sizeHint().width(), 300);
    EXPECT_EQ(shortText.sizeHint().height(), shortText.heightForWidth(shortText.sizeHint().width()));
}

// Heights are kept per width; each change that moves the lines must give a fresh answer, as a new label would.
TEST(WrappedLabel, KeptHeightsFollowTextFontMarginsAndMaximumWidth)
{
    const QString shortText = QStringLiteral("Removed.");
    const QString longText
        = QString(QStringLiteral("Add an account to start tracking limits, reset times, and freshness. ")).repeated(4);
    // The fresh label copies text, font, margins and cap but has no kept answers, so it gives the
    // height a correct cache must match.
    const auto freshHeight = [](const WrappedLabel &kept, int width) {
        WrappedLabel fresh(kept.text());
        fresh.setFont(kept.font());
        fresh.setContentsMargins(kept.contentsMargins());
        fresh.setMaximumWidth(kept.maximumWidth());
        return fresh.heightForWidth(width);
    };
    WrappedLabel label(shortText);
    Typography::apply(&label, TextStyle::body);
    // Asked at several widths first, so every change below must replace kept answers.
    for (int width : { 120, 200, 300, 400, 500, 600 })
        label.heightForWidth(width);
    const int before = label.heightForWidth(200);

    const struct {
        const char *change;
        std::function<void(WrappedLabel &)> apply;
    } cases[] = {
        { "longer text", [&](WrappedLabel &l) { l.setText(longText); } },
        { "larger font", [](WrappedLabel &l) { Typography::apply(&l, TextStyle::largeTitle); } },
        { "wider margins", [](WrappedLabel &l) { l.setContentsMargins(0, 30, 60, 30); } },
        { "narrower cap", [](WrappedLabel &l) { l.setMaximumWidth(90); } },
    };
    int previous = before;
    // The changes build on one another, and each must make the height at 200 strictly greater than
    // before.
    for (const auto &c : cases) {
        c.apply(label);
        for (int width : { 120, 200, 600 })
            EXPECT_EQ(label.heightForWidth(width), freshHeight(label, width)) << c.change << " at " << width;
        EXPECT_GT(label.heightForWidth(200), previous) << c.change;
        previous = label.heightForWidth(200);
    }
    // Going back to the short text must replace the answers kept for the long one.
    label.setText(shortText);
    EXPECT_EQ(label.heightForWidth(200), freshHeight(label, 200));
}

// Measured from one shaping, a wrapped text gets the height Qt's own wrapping gives it at every width, or no answer;
// and the texts it models get an answer nearly everywhere, or the measure saves nothing.
TEST(WrapMeasure, AgreesWithQtsWrappingAtEveryWidthItAnswers)
{
    // The texts cover repeated and trailing spaces, an unbreakable word, punctuation, non-Latin
    // characters, mixed scripts and an embedded newline.
    const QString texts[] = {
        QStringLiteral("Removed."),
        QStringLiteral("Historical usage from the official organization endpoint; not a rate-limit ceiling"),
        QStringLiteral("Tokens · current rate window — 1,816,789 remaining of 2,000,000 (resets in 6 min)"),
        QStringLiteral("A supercalifragilisticexpialidociouslylongword then short words"),
        QStringLiteral("  spaces   between    words and at the end   "),
        QStringLiteral("Emoji ☕ and accents: café, naïve, Zürich"),
        QStringLiteral("Line one\nline two"),
        QStringLiteral("עברית mixed with English"),
    };
    int asked = 0;
    int answered = 0;
    for (TextStyle style :
        { TextStyle::caption2, TextStyle::caption, TextStyle::body, TextStyle::headline, TextStyle::largeTitle }) {
        const QFont font = Typography::font(style);
        const QFontMetrics metrics(font);
        for (const QString &text : texts) {
            const WrapMeasure measure(text, font);
            // Every third width from 0 to 700 is checked against Qt's word-wrapped bounding height
            // within a 2000-pixel-tall box.
            for (int width = 0; width <= 700; width += 3) {
                const int qt = metrics.boundingRect(QRect(0, 0, width, 2000), Qt::TextWordWrap, text).height();
                const std::optional<int> height = measure.height(width);
                // Only texts the measure models count toward how often it answers.
                asked += measure.widestPiece().has_value();
                if (!height)
                    continue;
                ++answered;
                EXPECT_EQ(*height, qt) << text.toStdString() << " at " << width << " in style " << int(style);
            }
            if (const std::optional<int> widest = measure.widestPiece()) {
                // At width 0 Qt puts each unbreakable piece on its own line, so the bounding width
                // is the widest piece.
                EXPECT_EQ(*widest, metrics.boundingRect(QRect(0, 0, 0, 2000), Qt::TextWordWrap, text).width())
                    << text.toStdString();
                EXPECT_EQ(*measure.advance(), metrics.horizontalAdvance(text)) << text.toStdString();
                // At the width it gives for one line, it answers, and Qt keeps the text on one line too.
                const int oneLine = *measure.oneLineWidth();
                EXPECT_EQ(measure.lineCount(oneLine), 1) << text.toStdString();
                EXPECT_EQ(metrics.boundingRect(QRect(0, 0, oneLine, 2000), Qt::TextWordWrap, text).height(),
                    metrics.boundingRect(QRect(0, 0, 100000, 2000), Qt::TextWordWrap, text).height())
                    << text.toStdString();
            }
        }
    }
    // More than nine in ten modelled samples must be answered; with 1000 asked, the integer bound
    // means at least 901 answers.
    EXPECT_GT(answered, asked * 9 / 10);
    // A text with an explicit newline gets no answer, and the caller must measure it another way.
    EXPECT_FALSE(WrapMeasure(QStringLiteral("Line one\nline two"), QFont()).height(100).has_value());
}

// The label's hints are QLabel's own, whichever way they were found.
TEST(WrappedLabel, HintsAreThoseOfAPlainWrappedLabel)
{
    const QString text
        = QStringLiteral("Cost from the official organization costs endpoint; no budget ceiling reported");
    const struct {
        const char *name;
        std::function<void(QLabel &)> apply;
    } setups[] = {
        { "plain", [](QLabel &) {} },
        { "margins", [](QLabel &l) { l.setContentsMargins(3, 5, 7, 2); } },
        { "margin", [](QLabel &l) { l.setMargin(4); } },
        { "minimum size", [](QLabel &l) { l.setMinimumSize(120, 40); } },
        { "centred", [](QLabel &l) { l.setAlignment(Qt::AlignCenter); } },
        { "bottom", [](QLabel &l) { l.setAlignment(Qt::AlignBottom | Qt::AlignRight); } },
        { "indent", [](QLabel &l) { l.setIndent(9); } },
        { "selectable", [](QLabel &l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); } },
        { "caption", [](QLabel &l) { Typography::apply(&l, TextStyle::caption); } },
    };
    // Each setup is applied the same way to a WrappedLabel and to a QLabel set to plain text with
    // word wrap, and both hints must match.
    for (const auto &setup : setups) {
        WrappedLabel wrapped(text);
        QLabel plain(text);
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        setup.apply(wrapped);
        setup.apply(plain);
        EXPECT_EQ(wrapped.minimumSizeHint(), plain.minimumSizeHint()) << setup.name;
        // Every seventh width from 40 to 600 is compared.
        for (int width = 40; width <= 600; width += 7)
            EXPECT_EQ(wrapped.heightForWidth(width), plain.heightForWidth(width)) << setup.name << " at " << width;
    }
}

TEST(PlainLabel, HintsAreThoseOfAPlainLabelAndStayWhenTheSameTextIsShownAgain)
{
    // The texts include the empty string, a newline, a tab and an ampersand, each of which a plain
    // QLabel sizes in its own way.
    const QString texts[] = {
        QString(),
        QStringLiteral("Daily trend"),
        QStringLiteral("9,588 requests remaining"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
        QStringLiteral("Two\nlines"),
        QStringLiteral("A\ttab"),
        QStringLiteral("&Mnemonic"),
    };
    const struct {
        const char *name;
        std::function<void(QLabel &)> apply;
    } setups[] = {
        { "plain", [](QLabel &) {} },
        { "margins", [](QLabel &l) { l.setContentsMargins(3, 5, 7, 2); } },
        { "margin", [](QLabel &l) { l.setMargin(4); } },
        { "minimum size", [](QLabel &l) { l.setMinimumSize(120, 40); } },
        { "right", [](QLabel &l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); } },
        { "centred", [](QLabel &l) { l.setAlignment(Qt::AlignCenter); } },
        { "indent", [](QLabel &l) { l.setIndent(9); } },
        { "frame", [](QLabel &l) { l.setFrameShape(QFrame::Box); } },
        { "wrapped", [](QLabel &l) { l.setWordWrap(true); } },
        { "selectable", [](QLabel &l) { l.setTextInteractionFlags(Qt::TextSelectableByMouse); } },
        { "caption", [](QLabel &l) { Typography::apply(&l, TextStyle::caption2); } },
        { "bold title", [](QLabel &l) { Typography::apply(&l, TextStyle::title, QFont::Bold); } },
    };
    for (const QString &text : texts) {
        for (const auto &setup : setups) {
            // Twice: the second label is measured from what the first kept.
            for (int round = 0; round < 2; ++round) {
                PlainLabel label(text);
                QLabel plain(text);
                plain.setTextFormat(Qt::PlainText);
                setup.apply(label);
                setup.apply(plain);
                EXPECT_EQ(label.sizeHint(), plain.sizeHint()) << setup.name << ": " << text.toStdString();
                EXPECT_EQ(label.minimumSizeHint(), plain.minimumSizeHint()) << setup.name << ": " << text.toStdString();
            }
        }
    }
    // A label whose text, font or alignment changes is measured again.
    PlainLabel label(QStringLiteral("Short"));
    // A longer text must give a wider hint and a bold title font a taller one; an outdated kept
    // size would fail both.
    const QSize shortText = label.sizeHint();
    label.setText(QStringLiteral("A much longer text than before"));
    EXPECT_GT(label.sizeHint().width(), shortText.width());
    const QSize regular = label.sizeHint();
    Typography::apply(&label, TextStyle::title, QFont::Bold);
    EXPECT_GT(label.sizeHint().height(), regular.height());
}

// However the height is found, it is that of the lines drawn.
TEST(ElidedNote, HeightIsThatOfTheLinesItDraws)
{
    const QString texts[] = {
        QStringLiteral("Historical input + output tokens; not a rate-limit ceiling"),
        QStringLiteral("Short"),
        QStringLiteral("Averyveryverylongwordthatcannotbreakanywhereatall and more"),
        QStringLiteral("One\nTwo"),
    };
    for (int maxLines : { 1, 2, 3 }) {
        for (const QString &text : texts) {
            ElidedNote note(text, maxLines);
            note.setFont(Typography::font(TextStyle::caption2));
            for (int width = 20; width <= 500; width += 9) {
                // The expected height is the number of lines wrap gives, but at least one line,
                // times the line spacing.
                const int lines = std::max(1, int(ElidedNote::wrap(text, note.font(), width, maxLines).size()));
                EXPECT_EQ(note.heightForWidth(width), lines * note.fontMetrics().lineSpacing())
                    << text.toStdString() << " at " << width << " in " << maxLines;
            }
        }
    }
}

TEST(ElidedNote, ShowsAtMostItsLinesAndEndsACutNoteInAnEllipsis)
{
    const QFont font = Typography::font(TextStyle::caption2);
    const QString longNote = QStringLiteral("Weekly cap resets on Monday. Usage above the cap is billed at the "
                                            "standard rate.\nSecond paragraph.\nThird paragraph that goes on.");
    const struct {
        QString text;
        int width;
        int lines;
        bool cut;
    } cases[] = {
        { QStringLiteral("Short note"), 200, 1, false },
        { longNote, 120, 2, true },
        { QStringLiteral("One\nTwo"), 200, 2, false },
        { QStringLiteral("One\nTwo\nThree"), 200, 2, true },
        { QString(), 200, 0, false },
    };
    for (const auto &c : cases) {
        // Each case wraps to at most 2 lines: a third paragraph or an overlong first one is cut
        // with an ellipsis, and the empty text gives no lines.
        const QStringList lines = ElidedNote::wrap(c.text, font, c.width, 2);
        EXPECT_EQ(lines.size(), c.lines) << c.text.toStdString();
        EXPECT_EQ(!lines.isEmpty() && lines.back().endsWith(QChar(0x2026)), c.cut) << c.text.toStdString();
    }
    // At width 0 no line fits, so wrap returns no lines at all.
    EXPECT_TRUE(ElidedNote::wrap(longNote, font, 0, 2).isEmpty());
}

TEST(CapsuleBadge, ShowsItsSymbolAndTitleInTheColour)
{
    // The symbol and title share one colour here, with a fill at 0.12 opacity, a medium weight,
    // and 8 and 4 as padding.
    CapsuleBadge badge(CapsuleBadge::Content { QStringLiteral("bolt.fill"), QStringLiteral("Fast"), Palette::orange(),
        Palette::orange(), 0.12, QFont::Medium, 8, 4 });
    EXPECT_EQ(badge.symbolView()->symbolName(), QStringLiteral("bolt.fill"));
    EXPECT_EQ(badge.symbolView()->color(), Palette::orange());
    EXPECT_EQ(badge.titleLabel()->text(), QStringLiteral("Fast"));
    EXPECT_EQ(badge.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(badge.titleLabel()->font().weight(), QFont::Medium);
    EXPECT_EQ(badge.titleLabel()->palette().color(badge.titleLabel()->foregroundRole()), Palette::orange());
    EXPECT_EQ(badge.look().radius, RoundedBox::kCapsule);
    EXPECT_NEAR(badge.look().fill.alphaF(), 0.12, 0.01);
    const QMargins padding = badge.layout()->contentsMargins();
    // The 8 and 4 become left and right, then top and bottom padding.
    EXPECT_EQ(padding, QMargins(8, 4, 8, 4));
}

} // namespace
} // namespace tallyvane
