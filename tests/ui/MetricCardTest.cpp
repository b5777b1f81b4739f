/*
 * Checks what a MetricCard shows for a usage window at a fixed moment. It covers which parts of
 * the value block appear for each mix of used and limit amounts, how the bar fills and when it
 * turns red, the unit symbol and how tall it is drawn, the reset countdown and date, the two-line
 * note, number formatting per unit, fonts and colours, and the card frame. Every card is built
 * from a window and the shared kNow. One test checks that setInput reuses the existing card's
 * widgets.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "domain/DisplayFormatters.h"
#include "ui/components/MetricCard.h"
#include "ui/theme/ElidedNote.h"
#include "ui/theme/Labels.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QLayout>

#include <algorithm>

namespace tallyvane {
namespace {

// A fixed now makes countdown texts such as "in 2h 5m" the same on every run.
constexpr Instant kNow = 760000000; // a fixed "now" for every countdown

// Builds a short-term messages window where either amount may be absent; resetAt and note stay
// unset unless a test sets them.
UsageWindow window(std::optional<double> used, std::optional<double> limit, UsageUnit unit = UsageUnit::messages)
{
    UsageWindow result;
    result.id = QStringLiteral("manual-short");
    result.title = QStringLiteral("Messages");
    result.unit = unit;
    result.horizon = UsageHorizon::shortTerm;
    result.used = used;
    result.limit = limit;
    return result;
}

// "unavailable" shows whenever used is missing, whatever the limit; "limitMissing" shows only for
// a used amount without a limit; the bar, limit and remaining show only when both amounts are
// present.
TEST(MetricCard, ValueBlockFollowsWhichAmountsAreReported)
{
    const struct {
        const char *name;
        UsageWindow window;
        bool unavailable, used, limitMissing, bar;
        const char *usedText;
    } cases[] = {
        { "no used, no limit", window(std::nullopt, std::nullopt), true, false, false, false, "" },
        { "no used, a limit", window(std::nullopt, 50), true, false, false, false, "" },
        { "used, no limit", window(34, std::nullopt), false, true, true, false, "34 messages" },
        { "used and limit", window(34, 50), false, true, false, true, "34 messages" },
    };
    for (const auto &c : cases) {
        MetricCard card({ c.window, kNow });
        EXPECT_EQ(test::shown(&card, QStringLiteral("unavailable")), c.unavailable) << c.name;
        EXPECT_EQ(test::shown(&card, QStringLiteral("used")), c.used) << c.name;
        EXPECT_EQ(test::shown(&card, QStringLiteral("limitMissing")), c.limitMissing) << c.name;
        EXPECT_EQ(test::shown(&card, QStringLiteral("bar")), c.bar) << c.name;
        // The limit and remaining texts share the bar's flag, so all three appear or vanish
        // together.
        EXPECT_EQ(test::shown(&card, QStringLiteral("limit")), c.bar) << c.name;
        EXPECT_EQ(test::shown(&card, QStringLiteral("remaining")), c.bar) << c.name;
        // The divider and the reset row show in all four cases.
        EXPECT_TRUE(test::shown(&card, QStringLiteral("divider"))) << c.name;
        EXPECT_TRUE(test::shown(&card, QStringLiteral("reset"))) << c.name;
        EXPECT_EQ(test::labelText(&card, QStringLiteral("unavailable")), QStringLiteral("Not available from provider"));
        EXPECT_EQ(test::labelText(&card, QStringLiteral("limitMissing")), QStringLiteral("Limit not reported"));
        if (c.used) {
            EXPECT_EQ(test::labelText(&card, QStringLiteral("used")), QString::fromLatin1(c.usedText)) << c.name;
        }
    }
}

TEST(MetricCard, BarAndRemainingTurnRedExactlyWhenUsedExceedsTheLimit)
{
    UsageWindow reported = window(60, 50);
    reported.reportedRemaining = 5;
    const struct {
        const char *name;
        UsageWindow window;
        qreal progress;
        bool red;
        const char *limit;
        const char *remaining;
    } cases[] = {
        { "34 of 50", window(34, 50), 0.68, false, "of 50 messages", "16 messages remaining" },
        { "exactly at the limit", window(50, 50), 1.0, false, "of 50 messages", "0 messages remaining" },
        { "60 of 50", window(60, 50), 1.0, true, "of 50 messages", "10 messages over" },
        { "5 of a zero limit", window(5, 0), 0.0, true, "of 0 messages", "5 messages over" },
        { "reported remaining wins the text, not the colour", reported, 1.0, true, "of 50 messages",
            "5 messages remaining" },
        { "dollars", window(84.321, 100, UsageUnit::dollars), 0.84321, false, "of 100.00 USD", "15.68 USD remaining" },
        { "fractional tokens", window(1.5, 10, UsageUnit::tokens), 0.15, false, "of 10 tokens",
            "8.5 tokens remaining" },
    };
    for (const auto &c : cases) {
        MetricCard card({ c.window, kNow });
        const auto *bar = test::child<LinearBar>(&card, QStringLiteral("bar"));
        ASSERT_NE(bar, nullptr);
        // A tolerance of 1e-9 absorbs floating-point error in the division.
        EXPECT_NEAR(bar->value(), c.progress, 1e-9) << c.name;
        EXPECT_EQ(bar->tint(), c.red ? Palette::red() : Palette::accent()) << c.name;
        EXPECT_EQ(test::labelText(&card, QStringLiteral("limit")), QString::fromUtf8(c.limit)) << c.name;
        EXPECT_EQ(test::labelText(&card, QStringLiteral("remaining")), QString::fromUtf8(c.remaining)) << c.name;
        // Only the remaining text turns red; the limit text below stays secondary even when over.
        EXPECT_EQ(Labels::color(test::child(&card, QStringLiteral("remaining"))),
            c.red ? Palette::red() : Palette::secondaryText())
            << c.name;
        EXPECT_EQ(Labels::color(test::child(&card, QStringLiteral("limit"))), Palette::secondaryText()) << c.name;
    }
}

// The title holds markup and an ampersand, so the plain-text check means it is shown literally,
// never as bold.
TEST(MetricCard, HeaderShowsTheTitleAndTheUnitSymbol)
{
    const struct {
        UsageUnit unit;
        const char *symbol;
    } cases[] = {
        { UsageUnit::messages, "message.fill" },
        { UsageUnit::requests, "arrow.up.right.circle.fill" },
        { UsageUnit::tokens, "textformat.123" },
        { UsageUnit::credits, "creditcard.fill" },
        { UsageUnit::dollars, "dollarsign.circle.fill" },
        { UsageUnit::items, "square.grid.2x2.fill" },
    };
    for (const auto &c : cases) {
        UsageWindow shown = window(1, 2, c.unit);
        shown.title = QStringLiteral("<b>Weekly</b> & more");
        MetricCard card({ shown, kNow });
        EXPECT_EQ(
            test::child<SymbolView>(&card, QStringLiteral("unitSymbol"))->symbolName(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(test::labelText(&card, QStringLiteral("title")), shown.title);
        EXPECT_EQ(test::child<QLabel>(&card, QStringLiteral("title"))->textFormat(), Qt::PlainText);
    }
}

// The inked height of each unit symbol must reach 60% of its pixel size, rounded down by integer
// division; for example, a size of 20 needs 12 rows.
TEST(MetricCard, EveryUnitSymbolIsDrawnAtAReadableHeight)
{
    for (const UsageUnit unit : { UsageUnit::messages, UsageUnit::requests, UsageUnit::tokens, UsageUnit::credits,
             UsageUnit::dollars, UsageUnit::items }) {
        MetricCard card({ window(1, 2, unit), kNow });
        auto *symbol = test::child<SymbolView>(&card, QStringLiteral("unitSymbol"));
        const QImage drawn = test::render(symbol);
        // The rows of the square that hold any ink.
        int top = drawn.height();
        int bottom = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            // Each row is copied and tested on its own; a row counts when test::inkPixels finds
            // anything against the window background.
            if (test::inkPixels(drawn.copy(0, y, drawn.width(), 1), Palette::windowBackground()) > 0) {
                top = std::min(top, y);
                bottom = y;
            }
        }
        EXPECT_GE(bottom - top + 1, symbol->pixelSize() * 6 / 10) << rawValue(unit).toStdString();
    }
}

// No reset gives "Reset not provided" and no date. A reset 60 seconds ago gives "Reset due" with a
// date. 7,500 seconds ahead reads "in 2h 5m", and 3 days plus an hour reads "in 3d 1h".
TEST(MetricCard, ResetRowShowsTheCountdownAndTheDateOnlyWhenThereIsOne)
{
    const struct {
        const char *name;
        std::optional<Instant> resetAt;
        const char *countdown;
        bool date;
    } cases[] = {
        { "no reset", std::nullopt, "Reset not provided", false },
        { "past reset", kNow - 60, "Reset due", true },
        { "in two hours", kNow + 2 * 3600 + 5 * 60, "in 2h 5m", true },
        { "in three days", kNow + 3 * 86400 + 3600, "in 3d 1h", true },
    };
    for (const auto &c : cases) {
        UsageWindow shown = window(1, 2);
        shown.resetAt = c.resetAt;
        MetricCard card({ shown, kNow });
        EXPECT_EQ(test::labelText(&card, QStringLiteral("reset")), QString::fromLatin1(c.countdown)) << c.name;
        // The reset symbol shows in every case, including when no reset is provided.
        EXPECT_TRUE(test::shown(&card, QStringLiteral("resetSymbol"))) << c.name;
        EXPECT_EQ(test::child<SymbolView>(&card, QStringLiteral("resetSymbol"))->symbolName(),
            QStringLiteral("arrow.clockwise"));
        EXPECT_EQ(test::shown(&card, QStringLiteral("resetDate")), c.date) << c.name;
        if (c.date) {
            // The date must match what DisplayFormatters::dateTime makes of the same instant.
            EXPECT_EQ(test::labelText(&card, QStringLiteral("resetDate")), DisplayFormatters::dateTime(c.resetAt));
        }
    }
}

// A card without a note hides it. A four-line note rendered 320 pixels wide keeps its full text
// but shows only two lines, and the second ends in an ellipsis (U+2026).
TEST(MetricCard, NoteShowsOnlyWhenPresentAndIsCutAfterTwoLines)
{
    UsageWindow plain = window(1, 2);
    MetricCard without({ plain, kNow });
    EXPECT_FALSE(test::shown(&without, QStringLiteral("note")));

    UsageWindow noted = plain;
    noted.note = QStringLiteral("First line of the note\nSecond line\nThird line\nFourth line");
    MetricCard card({ noted, kNow });
    // The card is rendered at a width before the note's visible lines are read.
    test::render(&card, 320);
    auto *note = test::child<ElidedNote>(&card, QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&card));
    EXPECT_EQ(note->text(), *noted.note);
    EXPECT_EQ(note->maxLines(), 2);
    EXPECT_EQ(note->visibleLines().size(), 2);
    EXPECT_TRUE(note->visibleLines().back().endsWith(QChar(0x2026)));
    EXPECT_EQ(Labels::color(note), Palette::tertiaryText());
}

// A card that starts with no used amount is switched to 60 of 50; the bar widget pointer stays the
// same, so the card updates its existing children and shows "10 messages over".
TEST(MetricCard, SetInputUpdatesTheSameCardInPlace)
{
    MetricCard card({ window(std::nullopt, 50), kNow });
    const QWidget *bar = test::child(&card, QStringLiteral("bar"));
    card.setInput({ window(60, 50), kNow });
    EXPECT_EQ(test::child(&card, QStringLiteral("bar")), bar);
    EXPECT_TRUE(test::shown(&card, QStringLiteral("bar")));
    EXPECT_FALSE(test::shown(&card, QStringLiteral("unavailable")));
    EXPECT_EQ(test::labelText(&card, QStringLiteral("remaining")), QStringLiteral("10 messages over"));
}

// The card is given a used amount, a limit, a reset an hour ahead and a note, so it builds every
// text part that is styled; the used figure, at 17 pixels, is the largest.
TEST(MetricCard, EachTextHasItsStyleAndColour)
{
    UsageWindow noted = window(34, 50);
    noted.resetAt = kNow + 3600;
    noted.note = QStringLiteral("Counted in UTC");
    MetricCard card({ noted, kNow });
    test::expectTextLooks(&card,
        {
            { "title", 13, QFont::DemiBold, Palette::text() },
            { "used", 17, QFont::DemiBold, Palette::text() },
            { "unavailable", 13, QFont::Normal, Palette::secondaryText() },
            { "limitMissing", 10, QFont::Normal, Palette::secondaryText() },
            { "limit", 10, QFont::Normal, Palette::secondaryText() },
            { "remaining", 10, QFont::Normal, Palette::secondaryText() },
            { "reset", 10, QFont::Normal, Palette::secondaryText() },
            { "resetDate", 10, QFont::Normal, Palette::secondaryText() },
            { "note", 10, QFont::Normal, Palette::tertiaryText() },
        });
    // Both symbols share the secondary text colour.
    for (const char *symbol : { "unitSymbol", "resetSymbol" })
        EXPECT_EQ(test::child<SymbolView>(&card, QString::fromLatin1(symbol))->color(), Palette::secondaryText())
            << symbol;
}

// A missing used amount hides the whole value block, but the title, unit symbol, divider, reset
// row and note stay. A reset one second in the past already reads "Reset due".
TEST(MetricCard, AWindowWithoutAUsedAmountStillShowsItsResetAndNote)
{
    UsageWindow shown = window(std::nullopt, 50, UsageUnit::dollars);
    shown.resetAt = kNow - 1;
    shown.note = QStringLiteral("Billing data lags by a day");
    MetricCard card({ shown, kNow });
    const struct {
        const char *name;
        bool visible;
    } parts[] = {
        { "title", true },
        { "unitSymbol", true },
        { "unavailable", true },
        { "used", false },
        { "limitMissing", false },
        { "bar", false },
        { "limit", false },
        { "remaining", false },
        { "divider", true },
        { "reset", true },
        { "resetDate", true },
        { "note", true },
    };
    for (const auto &part : parts)
        EXPECT_EQ(test::shown(&card, QString::fromLatin1(part.name)), part.visible) << part.name;
    EXPECT_EQ(test::labelText(&card, QStringLiteral("reset")), QStringLiteral("Reset due"));
    EXPECT_EQ(test::labelText(&card, QStringLiteral("note")), *shown.note);
}

// Dollars always take two decimals, so 3 becomes "3.00 USD". Other units group thousands with
// commas and show one decimal only when fractional: 2.5 credits stays "2.5", and a limit of 10
// shows as "10".
TEST(MetricCard, DollarsShowTwoDecimalsAndOtherUnitsOneOnlyWhenFractional)
{
    const struct {
        UsageWindow window;
        const char *used;
        const char *limit;
    } cases[] = {
        { window(84.321, 120, UsageUnit::dollars), "84.32 USD", "of 120.00 USD" },
        { window(3, 10, UsageUnit::dollars), "3.00 USD", "of 10.00 USD" },
        { window(1250000, 2000000, UsageUnit::tokens), "1,250,000 tokens", "of 2,000,000 tokens" },
        { window(2.5, 10, UsageUnit::credits), "2.5 credits", "of 10 credits" },
        { window(3, 10, UsageUnit::items), "3 items", "of 10 items" },
    };
    for (const auto &c : cases) {
        MetricCard card({ c.window, kNow });
        EXPECT_EQ(test::labelText(&card, QStringLiteral("used")), QString::fromLatin1(c.used));
        EXPECT_EQ(test::labelText(&card, QStringLiteral("limit")), QString::fromLatin1(c.limit));
    }
}

// The frame uses the material fill with radius 14, 16-pixel margins on every side and 12-pixel
// spacing.
TEST(MetricCard, CardIsMaterialWithItsRadiusAndPadding)
{
    MetricCard card({ window(34, 50), kNow });
    EXPECT_EQ(card.look().radius, 14);
    EXPECT_EQ(card.look().fill, Palette::material());
    EXPECT_EQ(card.layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_EQ(card.layout()->spacing(), 12);
}

} // namespace
} // namespace tallyvane
