/*
 * Tests the two status widgets, UnavailableMetric and EmptyStateCard, by building each one
 * directly and reading its children by object name: "title", "message", "symbol" and "action". The
 * checks cover fonts, colours, margins, look() values and the sizes that come out of a real
 * layout. test::render lays a widget out at a given width, so heights and child geometry match
 * what the widget would show. EmptyStateCard takes a title, a message and an optional button
 * caption, plus a holder for an optional action. The button cases vary the caption and the action
 * separately. The last test hosts a card between stretches in a much wider area, to check how wide
 * the message may grow and that the texts and button stay centred.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/components/EmptyStateCard.h"
#include "ui/components/UnavailableMetric.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {
namespace {

// Rendering at 300 px wide gives the tile the height its laid-out children need, so the 76 px
// minimum is measured, not just requested.
TEST(UnavailableMetric, ShowsTheTitleAndMessageOnAGreyTileAtLeast76High)
{
    UnavailableMetric tile({ QStringLiteral("Weekly"), QStringLiteral("Not reported") });
    const QImage image = test::render(&tile, 300);
    EXPECT_GE(image.height(), 76);
    EXPECT_EQ(test::labelText(&tile, QStringLiteral("title")), QStringLiteral("Weekly"));
    EXPECT_EQ(test::labelText(&tile, QStringLiteral("message")), QStringLiteral("Not reported"));
    EXPECT_EQ(test::child<SymbolView>(&tile, QStringLiteral("symbol"))->symbolName(), QStringLiteral("minus.circle"));
    EXPECT_EQ(test::child<QLabel>(&tile, QStringLiteral("title"))->font().weight(), QFont::Medium);
    EXPECT_EQ(Labels::color(test::child(&tile, QStringLiteral("message"))), Palette::secondaryText());
    EXPECT_EQ(tile.look().radius, 10);
    // The fill is the secondary text colour at 7% of that colour's alpha. For a fully opaque
    // secondary colour the expected alpha is 0.07, and 8-bit storage rounds this to 18/255 ≈
    // 0.0706, which is inside the 0.01 tolerance.
    EXPECT_NEAR(tile.look().fill.alphaF(), Palette::secondaryText().alphaF() * 0.07, 0.01);
    EXPECT_EQ(tile.layout()->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(tile.layout()->spacing(), 9);
}

TEST(Cards, TextsHaveTheirStylesAndColours)
{
    // Each entry names a child and gives the size, weight and colour its text must have;
    // expectTextLooks checks all of them on the named child.
    UnavailableMetric tile({ QStringLiteral("Weekly"), QStringLiteral("Not reported") });
    test::expectTextLooks(&tile,
        {
            { "title", 10, QFont::Medium, Palette::text() },
            { "message", 10, QFont::Normal, Palette::secondaryText() },
        });
    EXPECT_EQ(test::child<SymbolView>(&tile, QStringLiteral("symbol"))->color(), Palette::secondaryText());

    // The title carries rich-text tags and the message an ampersand. Only the fonts and colours
    // are compared here, so the test does not depend on how either text is shown.
    EmptyStateCard card({ QStringLiteral("No <b>accounts</b>"), QStringLiteral("Add one & start."), std::nullopt }, {});
    test::expectTextLooks(&card,
        {
            { "title", 15, QFont::DemiBold, Palette::text() },
            { "message", 13, QFont::Normal, Palette::secondaryText() },
        });
    const auto *tray = test::child<SymbolView>(&card, QStringLiteral("symbol"));
    EXPECT_EQ(tray->pixelSize(), 32);
    EXPECT_EQ(tray->color(), Palette::secondaryText());
    // The alignment is masked to the horizontal flag, so any vertical alignment combined with it
    // does not affect the check.
    EXPECT_EQ(test::child<QLabel>(&card, QStringLiteral("message"))->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(EmptyStateCard, ShowsTheButtonOnlyWithBothCaptionAndAction)
{
    int presses = 0;
    const auto press = [&presses] { ++presses; };
    // The button is expected only in the first row, where both a caption and an action are given;
    // the other three rows each leave out one or both.
    const struct {
        const char *name;
        std::optional<QString> caption;
        bool withAction;
        bool button;
    } cases[] = {
        { "caption and action", QStringLiteral("Add Account"), true, true },
        { "caption only", QStringLiteral("Add Account"), false, false },
        { "action only", std::nullopt, true, false },
        { "neither", std::nullopt, false, false },
    };
    for (const auto &c : cases) {
        // An empty std::function stands for "no action". The holder gets either the counting
        // lambda or a default-constructed function.
        EmptyStateCard card({ QStringLiteral("No accounts"), QStringLiteral("Add one to start."), c.caption },
            { c.withAction ? std::function<void()>(press) : std::function<void()>() });
        // Streaming c.name into the assertion tells which row failed, because all four rows run
        // inside one test.
        EXPECT_EQ(test::shown(&card, QStringLiteral("action")), c.button) << c.name;
        EXPECT_EQ(test::labelText(&card, QStringLiteral("title")), QStringLiteral("No accounts"));
        EXPECT_EQ(test::labelText(&card, QStringLiteral("message")), QStringLiteral("Add one to start."));
        EXPECT_EQ(test::child<SymbolView>(&card, QStringLiteral("symbol"))->symbolName(), QStringLiteral("tray"));
    }
    // This card is built after the loop, so the press count of 1 comes from this button alone;
    // none of the cards in the loop is ever clicked.
    EmptyStateCard card(
        { QStringLiteral("Empty"), QStringLiteral("Nothing"), QStringLiteral("Fix & retry") }, { press });
    auto *button = test::child<QPushButton>(&card, QStringLiteral("action"));
    ASSERT_NE(button, nullptr);
    // QPushButton reads a single & as a mnemonic marker, so a literal ampersand has to be doubled
    // in the button text for it to be displayed.
    EXPECT_EQ(button->text(), QStringLiteral("Fix && retry")) << "an ampersand is shown, not taken as a mnemonic";
    // click() emits the button's signal straight away, so the counter has already reached 1 when
    // the next line runs.
    button->click();
    EXPECT_EQ(presses, 1);
}

TEST(EmptyStateCard, WithoutAButtonTheCardIsNoTallerThanItsTexts)
{
    EmptyStateCard without({ QStringLiteral("Empty"), QStringLiteral("Nothing"), std::nullopt }, {});
    EmptyStateCard with({ QStringLiteral("Empty"), QStringLiteral("Nothing"), QStringLiteral("Add") }, { [] {} });
    // Both cards render at the same width of 500, so any difference in height comes from the
    // button row alone.
    const int withoutHeight = test::render(&without, 500).height();
    const int withHeight = test::render(&with, 500).height();
    // The button must add more than 12 px. Without a caption the card must therefore reserve no
    // room for it.
    EXPECT_GT(withHeight, withoutHeight + 12);
    EXPECT_EQ(without.look().radius, 16);
    EXPECT_EQ(without.layout()->contentsMargins(), QMargins(34, 34, 34, 34));
    // The message is capped at 420 px wide even though the card renders at 500.
    EXPECT_LE(test::child(&without, QStringLiteral("message"))->maximumWidth(), 420);
}

TEST(EmptyStateCard, LongMessagesWrapWithinTheirWidth)
{
    // Six copies of a 56-character sentence make 336 characters, too long to fit on one 420 px
    // line.
    const QString message
        = QString(QStringLiteral("A rather long explanation of why there is nothing here. ")).repeated(6);
    EmptyStateCard card({ QStringLiteral("Empty"), message, std::nullopt }, {});
    test::render(&card, 900);
    const QWidget *label = test::child(&card, QStringLiteral("message"));
    EXPECT_LE(label->width(), 420);
    // A label taller than two lines of its font has wrapped onto at least three lines.
    EXPECT_GT(label->height(), 2 * label->fontMetrics().height());
    // The stored text is unchanged by wrapping; no line breaks are inserted into it.
    EXPECT_EQ(test::labelText(&card, QStringLiteral("message")), message);
}

TEST(EmptyStateCard, InAWideAreaTheWholeMessageShowsCentredUnderTheTitle)
{
    const struct {
        const char *name;
        QString message;
        bool wraps;
    } cases[] = {
        { "one line", QStringLiteral("This account may have been removed."), false },
        { "two lines",
            QStringLiteral("Add an account to start tracking provider-native limits, reset times, and freshness."),
            true },
        { "many lines", QString(QStringLiteral("A rather long explanation of why there is nothing here. ")).repeated(6),
            true },
    };
    for (const auto &c : cases) {
        // Hosted as the detail area hosts it: between stretches, far wider than the message may grow.
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(28, 28, 28, 28);
        layout->addStretch(1);
        auto *card = new EmptyStateCard({ QStringLiteral("Empty"), c.message, QStringLiteral("Add") }, { [] {} });
        layout->addWidget(card);
        layout->addStretch(1);
        // At 1100 px the host is far wider than the 420 px cap, so any limit on the message comes
        // from the card itself.
        host.resize(1100, 700);
        test::render(&host);
        auto *label = test::child<QLabel>(card, QStringLiteral("message"));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->width(), 420) << c.name;
        // Only a wrapped message reaches exactly 420 px. A message that fits on one line keeps its
        // natural, narrower width.
        EXPECT_EQ(label->width() == 420, c.wraps) << c.name << ": a wrapped message takes the whole width it may";
        // heightForWidth gives the height the text needs at the label's actual width; a label at
        // least that tall has no line clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << c.name << ": no line is cut off";
        // Child geometry is in the card's own coordinates, so half the card's width is the centre
        // that the title, message and button must share within 1 px.
        const int cardCentre = card->width() / 2;
        EXPECT_NEAR(label->geometry().center().x(), cardCentre, 1) << c.name;
        EXPECT_NEAR(test::child(card, QStringLiteral("title"))->geometry().center().x(), cardCentre, 1) << c.name;
        EXPECT_NEAR(test::child(card, QStringLiteral("action"))->geometry().center().x(), cardCentre, 1) << c.name;
        // The message ends above the top of the button, so the two never overlap.
        EXPECT_LT(label->geometry().bottom(), test::child(card, QStringLiteral("action"))->geometry().top()) << c.name;
    }
}

} // namespace
} // namespace tallyvane
