/*
 * Checks FlatTitleButton built from its Input: the title label shows the title as plain text and
 * gives the accessible name, and the button is flat. A symbol view is created only when a symbol
 * name is given, and the first part sits at the left padding. The height covers the label plus the
 * vertical padding, and the title's pixels are drawn in the requested colour. A second test checks
 * that the title label lets mouse events through and that a click emits clicked once.
 */
#include "ui/components/FlatTitleButton.h"

#include "ui/UiTestSupport.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A named Input; name tags each failure message.
struct ButtonCase {
    const char *name;
    FlatTitleButton::Input input;
};

TEST(FlatTitleButtonTest, TitleDrawsInItsOwnColourAndLinesUpWithThePadding)
{
    // Three inputs: symbol with explicit padding, title only with default padding, and a title
    // with an ampersand that must stay in the text as written.
    const std::vector<ButtonCase> cases {
        { "SymbolAndPadding",
            { .title = QStringLiteral("Add Account"),
                .color = Palette::accent(),
                .symbolName = QStringLiteral("plus"),
                .padding = QMargins(12, 10, 12, 10) } },
        { "TitleOnly", { .title = QStringLiteral("Visit brindlecote.com"), .color = Palette::accent() } },
        { "Mnemonic", { .title = QStringLiteral("Tom & Jerry"), .color = Palette::red() } },
    };
    for (const ButtonCase &buttonCase : cases) {
        // Never shown; resizing to the size hint gives the layout a real geometry to place its
        // children in.
        FlatTitleButton button(buttonCase.input);
        button.resize(button.sizeHint());
        EXPECT_EQ(button.titleLabel()->text(), buttonCase.input.title) << buttonCase.name;
        EXPECT_EQ(button.titleLabel()->textFormat(), Qt::PlainText) << buttonCase.name;
        EXPECT_EQ(button.accessibleName(), buttonCase.input.title) << buttonCase.name;
        EXPECT_TRUE(button.isFlat()) << buttonCase.name;

        auto *symbol = button.findChild<SymbolView *>();
        EXPECT_EQ(symbol != nullptr, !buttonCase.input.symbolName.isEmpty()) << buttonCase.name;
        // Nothing but the padding before the first part: the title of a title-only button starts at its edge.
        const QWidget *first = symbol ? static_cast<QWidget *>(symbol) : button.titleLabel();
        // Forces the layout to place its children now, since an unshown widget is not laid out by
        // the event loop.
        button.layout()->activate();
        EXPECT_EQ(first->x(), buttonCase.input.padding.left()) << buttonCase.name;
        // The hint must leave room for the label's own height plus top and bottom padding.
        EXPECT_GE(button.sizeHint().height(),
            button.titleLabel()->sizeHint().height() + buttonCase.input.padding.top()
                + buttonCase.input.padding.bottom())
            << buttonCase.name;

        // The title itself is drawn in the colour asked for, not in the button's text colour.
        const QImage title = button.titleLabel()->grab().toImage();
        // More than 10 pixels within a tolerance of 40 of the requested colour must appear in the
        // label's rendering.
        EXPECT_GT(test::pixelsNear(title, buttonCase.input.color, 40), 10) << buttonCase.name;
    }
}

TEST(FlatTitleButtonTest, ClickingAnywhereOnTheButtonClicksIt)
{
    // Designated initialisers; fields left out keep their defaults.
    FlatTitleButton button({ .title = QStringLiteral("Add Account"), .color = Palette::accent() });
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // The label passes mouse events through, so a press on the title lands on the button beneath
    // it.
    EXPECT_TRUE(button.titleLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    button.click();
    EXPECT_EQ(clicked.count(), 1);
}

} // namespace
} // namespace tallyvane
