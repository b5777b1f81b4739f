#include "ui/components/FocusMark.h"

#include "ui/UiTestSupport.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A message that takes the focus only to be read out shows where the focus is, and stops showing it once the focus
// moves on.
TEST(FocusMarkTest, AFocusedMessageIsRingedUntilTheFocusMovesOn)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *message = new QLabel(QStringLiteral("The account could not be saved."));
    message->setFocusPolicy(Qt::ClickFocus);
    FocusMark::attach(message);
    auto *field = new QLineEdit;
    layout->addWidget(message);
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto ring = [&] { return test::pixelsNear(message->grab().toImage(), Palette::accent(), 40); };
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(ring(), 0);
    message->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(message->hasFocus());
    // Around the whole message: more accent pixels than its height on each side.
    EXPECT_GT(ring(), 2 * message->height());
    EXPECT_GE(message->contentsMargins().left(), FocusMark::kRoom) << "the ring does not cross the text";
    field->setFocus();
    EXPECT_EQ(ring(), 0);
}

} // namespace
} // namespace tallyvane
