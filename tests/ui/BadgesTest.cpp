/*
 * Checks the capsule badges (status, pulse and source) and the pulse dot, both by reading back
 * what each widget holds and by rendering it to an image. expectBadge() compares symbol, title,
 * colours, font, fill tint, capsule radius and padding in one call, and the table-driven tests
 * feed it one row per enum value. The render tests sample pixels against the window background to
 * check the capsule's fit and rounded ends, and the dot's glow reach and strength.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/components/PulseBadge.h"
#include "ui/components/PulseDot.h"
#include "ui/components/PulseGlow.h"
#include "ui/components/SourceBadge.h"
#include "ui/components/StatusBadge.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QGraphicsDropShadowEffect>
#include <QLayout>

namespace tallyvane {
namespace {

// What a badge shows and how, read back from the widget itself.
void expectBadge(const CapsuleBadge &badge, const QString &symbol, const QString &title, const QColor &color,
    qreal fillOpacity, QFont::Weight weight, QMargins padding)
{
    EXPECT_EQ(badge.symbolView()->symbolName(), symbol);
    EXPECT_EQ(badge.symbolView()->color(), color) << title.toStdString();
    EXPECT_EQ(badge.titleLabel()->text(), title);
    EXPECT_EQ(badge.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(Labels::color(badge.titleLabel()), color) << title.toStdString();
    EXPECT_EQ(badge.titleLabel()->font().weight(), weight) << title.toStdString();
    EXPECT_EQ(badge.titleLabel()->font().pixelSize(), 10);
    // The fill keeps the foreground hue but scales its alpha: with an opaque colour and
    // fillOpacity 0.12, the fill alpha must be 0.12 within 0.01.
    EXPECT_EQ(badge.look().fill.rgb(), color.rgb());
    EXPECT_NEAR(badge.look().fill.alphaF(), color.alphaF() * fillOpacity, 0.01) << title.toStdString();
    EXPECT_EQ(badge.look().radius, RoundedBox::kCapsule);
    // Padding is read from the layout's contents margins, in the order left, top, right, bottom.
    EXPECT_EQ(badge.layout()->contentsMargins(), padding);
}

TEST(StatusBadge, ShowsEachStatusWithItsSymbolTitleAndColour)
{
    const struct {
        SyncStatus status;
        const char *symbol;
        const char *title;
        QColor color;
    } cases[] = {
        { SyncStatus::current, "checkmark.circle.fill", "Current", Palette::green() },
        { SyncStatus::stale, "clock.badge.exclamationmark", "Stale", Palette::orange() },
        { SyncStatus::partial, "circle.lefthalf.filled", "Partial", Palette::orange() },
        { SyncStatus::offline, "wifi.slash", "Offline", Palette::red() },
        { SyncStatus::unauthorized, "lock.trianglebadge.exclamationmark", "Unauthorized", Palette::red() },
        { SyncStatus::unsupported, "questionmark.circle", "Unsupported", Palette::secondaryText() },
        { SyncStatus::rateLimited, "hourglass", "Rate limited", Palette::red() },
        { SyncStatus::needsAttention, "exclamationmark.triangle", "Needs attention", Palette::red() },
    };
    // One badge is reused and switched with setInput(), so each case also checks that a new status
    // replaces every part of the previous one.
    StatusBadge badge({ SyncStatus::current });
    for (const auto &c : cases) {
        badge.setInput({ c.status });
        expectBadge(badge, QString::fromLatin1(c.symbol), QString::fromLatin1(c.title), c.color, 0.12, QFont::Medium,
            QMargins(8, 4, 8, 4));
        EXPECT_TRUE(badge.accessibleName().isEmpty()) << "the title itself is read";
    }
}

TEST(PulseBadge, ShowsEachHealthWithItsSymbolTitleColourAndLabel)
{
    const struct {
        UsageHealth health;
        const char *symbol;
        const char *title;
        QColor color;
    } cases[] = {
        { UsageHealth::healthy, "waveform.path.ecg", "Healthy", Palette::green() },
        { UsageHealth::watch, "eye", "Watch", Palette::orange() },
        { UsageHealth::urgent, "exclamationmark.triangle.fill", "Action needed", Palette::red() },
        { UsageHealth::unavailable, "minus.circle", "No limit reported", Palette::secondaryText() },
    };
    for (const auto &c : cases) {
        // A fresh badge for each case; its accessible name is the title behind a fixed prefix.
        PulseBadge badge({ c.health });
        expectBadge(badge, QString::fromLatin1(c.symbol), QString::fromLatin1(c.title), c.color, 0.13, QFont::DemiBold,
            QMargins(9, 5, 9, 5));
        EXPECT_EQ(badge.accessibleName(), QStringLiteral("Usage pulse: ") + QString::fromLatin1(c.title));
    }
}

TEST(SourceBadge, ShowsEachSourceInGreyWithItsLabel)
{
    const struct {
        UsageSource source;
        const char *symbol;
        const char *title;
    } cases[] = {
        { UsageSource::mock, "wand.and.stars", "Mock sample" },
        { UsageSource::manual, "pencil", "Manual" },
        { UsageSource::officialAPI, "network", "Official API" },
    };
    for (const auto &c : cases) {
        SourceBadge badge({ c.source });
        // Every source is drawn in the secondary text colour; only the symbol and the title
        // differ.
        expectBadge(badge, QString::fromLatin1(c.symbol), QString::fromLatin1(c.title), Palette::secondaryText(), 0.10,
            QFont::Medium, QMargins(8, 4, 8, 4));
        EXPECT_EQ(badge.accessibleName(), QStringLiteral("Data source: ") + QString::fromLatin1(c.title));
    }
}

TEST(StatusBadge, CapsuleHugsTheTextAndIsTintedBehindIt)
{
    StatusBadge badge({ SyncStatus::offline });
    const QImage image = test::render(&badge);
    const QSize label = badge.titleLabel()->sizeHint();
    // The upper bound is the label and symbol widths plus 4 between them, 8 of padding on each
    // side and 2 of slack, so a capsule stretched beyond its contents fails.
    EXPECT_LE(image.width(), label.width() + badge.symbolView()->width() + 4 + 2 * 8 + 2);
    EXPECT_GT(test::pixelsNear(image, Palette::red(), 30), 10) << "red text and symbol";
    // The top-left corner lies outside the rounded end, so it shows the untinted background.
    EXPECT_EQ(image.pixelColor(0, 0), Palette::windowBackground()) << "rounded ends";
}

TEST(PulseDot, IsAnEightPixelDotGlowingInItsHealthColour)
{
    const struct {
        UsageHealth health;
        QColor color;
        qreal glow;
        const char *label;
    } cases[] = {
        { UsageHealth::healthy, Palette::green(), 2, "Healthy" },
        { UsageHealth::watch, Palette::orange(), 2, "Watch" },
        { UsageHealth::urgent, Palette::red(), 5, "Action needed" },
        { UsageHealth::unavailable, Palette::secondaryText(), 2, "No limit reported" },
    };
    for (const auto &c : cases) {
        PulseDot dot({ c.health });
        // The glow is a graphics effect, so the widget keeps its 8x8 size while the drawn area
        // grows.
        EXPECT_EQ(dot.size(), QSize(8, 8));
        EXPECT_EQ(dot.color(), c.color);
        EXPECT_EQ(dot.accessibleName(), QString::fromLatin1(c.label));
        auto *glow = qobject_cast<PulseGlow *>(dot.graphicsEffect());
        ASSERT_NE(glow, nullptr);
        EXPECT_DOUBLE_EQ(glow->radius(), c.glow);
        // The effect's bounds grow by the radius on every side: for urgent, radius 5 turns the 8x8
        // rect into (-5, -5, 18x18).
        EXPECT_EQ(glow->boundingRectFor(QRectF(0, 0, 8, 8)), QRectF(-c.glow, -c.glow, 8 + 2 * c.glow, 8 + 2 * c.glow));
        EXPECT_EQ(glow->color().rgb(), c.color.rgb());
        // The glow colour's alpha is 45% of the dot colour's alpha.
        EXPECT_NEAR(glow->color().alphaF(), c.color.alphaF() * 0.45, 0.01);
    }
}

TEST(PulseDot, GlowSpillsAroundTheDot)
{
    const QImage image = test::renderHosted(new PulseDot({ UsageHealth::urgent }), 10);
    // Two pixels left of the dot (which spans 10..17) the background is tinted towards red.
    const QColor beside = image.pixelColor(8, 14);
    // Column 8 lies in the glow, not on the dot, so it must differ from the background and lean
    // red over blue.
    EXPECT_NE(beside, Palette::windowBackground());
    EXPECT_GT(beside.red(), beside.blue());
}

TEST(PulseDot, TheUrgentGlowReachesFurtherAndShowsMoreThanTheOthers)
{
    // How far the tint reaches from the dot's edge, and how strong it is one pixel out.
    const auto glowOf = [](UsageHealth health) {
        const QImage image = test::renderHosted(new PulseDot({ health }), 10);
        const QColor background = Palette::windowBackground();
        // Scans leftward from column 9 down to 0, and the last tinted pixel found, the furthest
        // out, sets the reach; e.g. a tint at x 6 gives reach 4.
        int reach = 0;
        for (int x = 9; x >= 0; --x) {
            if (image.pixelColor(x, 14) != background)
                reach = 10 - x;
        }
        const QColor near = image.pixelColor(8, 14);
        // Summed absolute RGB difference from the background at column 8; e.g. a pixel off by 40,
        // 10 and 10 scores 60.
        const int strength = std::abs(near.red() - background.red()) + std::abs(near.green() - background.green())
            + std::abs(near.blue() - background.blue());
        return std::pair { reach, strength };
    };
    const auto [urgentReach, urgentStrength] = glowOf(UsageHealth::urgent);
    const auto [healthyReach, healthyStrength] = glowOf(UsageHealth::healthy);
    // Urgent, with glow radius 5, must tint at least 4 px out; healthy, with radius 2, at most 3.
    EXPECT_GE(urgentReach, 4);
    EXPECT_LE(healthyReach, 3);
    EXPECT_GT(urgentStrength, healthyStrength) << "one pixel out the urgent glow is the stronger";
    EXPECT_GT(urgentStrength, 60) << "plainly visible";
}

} // namespace
} // namespace tallyvane
