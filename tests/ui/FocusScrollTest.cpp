// A scroll area that follows the focus: whatever takes the focus inside it by the keyboard or the program is scrolled
// into view; a click and the window coming back to the front leave the scroll where it is.
#include "ui/components/FocusScroll.h"

#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace tallyvane {
namespace {

constexpr int kButtons = 30;
constexpr int kButtonHeight = 50;

class FocusScrollTest : public ::testing::Test {
protected:
    FocusScrollTest()
    {
        window.resize(300, 320);
        auto *layout = new QVBoxLayout(&window);
        outside = new QLineEdit(&window);
        outside->setObjectName(QStringLiteral("outside"));
        layout->addWidget(outside);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setFocusPolicy(Qt::NoFocus);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        for (int index = 0; index < kButtons; ++index) {
            auto *button = new QPushButton(QStringLiteral("Button %1").arg(index));
            button->setFixedHeight(kButtonHeight);
            column->addWidget(button);
            buttons.push_back(button);
        }
        area->setWidget(page);
        layout->addWidget(area, 1);
        FocusScroll::follow(area);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }

    QWidget window;
    QLineEdit *outside;
    QScrollArea *area;
    std::vector<QPushButton *> buttons;
};

TEST_F(FocusScrollTest, TabFromOutsideBringsTheFirstControlIntoView)
{
    bar()->setValue(bar()->maximum());
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.front());
    EXPECT_TRUE(test::shownInScrollArea(buttons.front()));
}

TEST_F(FocusScrollTest, ShiftTabFromOutsideBringsTheLastControlIntoView)
{
    outside->setFocus();
    QTest::keyClick(outside, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), buttons.back());
    EXPECT_TRUE(test::shownInScrollArea(buttons.back()));
}

TEST_F(FocusScrollTest, TheProgramsFocusAndAShortcutsAreFollowed)
{
    for (const auto &[index, reason] : { std::pair { 20, Qt::OtherFocusReason },
             std::pair { 2, Qt::ShortcutFocusReason }, std::pair { 27, Qt::TabFocusReason } }) {
        buttons[size_t(index)]->setFocus(reason);
        EXPECT_TRUE(test::shownInScrollArea(buttons[size_t(index)])) << index;
    }
}

TEST_F(FocusScrollTest, AClickLeavesTheScrollAndIsNotLost)
{
    // A button cut by the bottom edge of the view.
    QPushButton *cut = nullptr;
    for (QPushButton *button : buttons) {
        const int top = button->mapTo(area->viewport(), QPoint(0, 0)).y();
        if (top < area->viewport()->height() && top + button->height() > area->viewport()->height())
            cut = button;
    }
    ASSERT_NE(cut, nullptr);
    QSignalSpy clicked(cut, &QPushButton::clicked);
    const int before = bar()->value();
    QTest::mouseClick(cut, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_EQ(QApplication::focusWidget(), cut);
    EXPECT_EQ(bar()->value(), before);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(FocusScrollTest, TheFocusComingBackWithTheWindowLeavesTheUsersScroll)
{
    buttons[25]->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(test::shownInScrollArea(buttons[25]));
    // The user scrolls back to the top with the wheel; the focus stays where it was.
    bar()->setValue(0);
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), buttons[25]);
    EXPECT_EQ(bar()->value(), 0);
}

// The focus leaves the widgets of an area as it is destroyed (the window closing); that is nothing to follow.
TEST_F(FocusScrollTest, AnAreaDestroyedWithTheFocusInsideIsLeftAlone)
{
    buttons[12]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), buttons[12]);
    buttons.clear();
    delete area;
    EXPECT_TRUE(window.findChildren<QPushButton *>().isEmpty());
    outside->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

} // namespace
} // namespace tallyvane
