/*
 * Checks that a LinkLabel shows its title as plain text with a pointing-hand cursor and strong
 * focus, that a screen reader sees it as a Link with a press action, and that it is drawn in the
 * accent colour. It also checks which inputs emit activated and which do not. A last test checks
 * how a LabelledComboBox reads to a reader: its role, its name, its chosen item as the value, and
 * the popup view as its only child.
 */
#include "ui/components/LinkLabel.h"
#include "ui/components/LabelledComboBox.h"

#include "ui/UiTestSupport.h"
#include "ui/theme/Palette.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

TEST(LinkLabelTest, IsALinkToScreenReadersWithAPointingHandAndItsTitle)
{
    LinkLabel link(QStringLiteral("Visit brindlecote.example"));
    EXPECT_EQ(link.text(), QStringLiteral("Visit brindlecote.example"));
    // Plain text format means the title is shown as written, never parsed as rich text.
    EXPECT_EQ(link.textFormat(), Qt::PlainText);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Visit brindlecote.example"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Drawn in the accent colour.
    EXPECT_GT(test::pixelsNear(test::render(&link), Palette::accent(), 40), 10);
}

TEST(LinkLabelTest, FollowedByClickReturnSpaceAndTheReadersPress)
{
    LinkLabel link(QStringLiteral("Visit brindlecote.example"));
    // With this attribute the label can be shown and take events without opening a window on
    // screen.
    link.setAttribute(Qt::WA_DontShowOnScreen);
    link.show();
    QSignalSpy activated(&link, &LinkLabel::activated);

    QTest::mouseClick(&link, Qt::LeftButton);
    // The count is cumulative: the click makes 1, Return and Space bring it to 3, and the A key
    // and the right button leave it at 3.
    EXPECT_EQ(activated.count(), 1);
    QTest::keyClick(&link, Qt::Key_Return);
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(activated.count(), 3);
    QTest::keyClick(&link, Qt::Key_A);
    QTest::mouseClick(&link, Qt::RightButton);
    EXPECT_EQ(activated.count(), 3) << "other keys and buttons do nothing";

    // A press dragged off the link before release does not follow it.
    QTest::mousePress(&link, Qt::LeftButton);
    // The release lands 20 pixels past the bottom-right corner, outside the label, so this press
    // and release must not count.
    QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(link.width() + 20, link.height() + 20));
    EXPECT_EQ(activated.count(), 3);

    QAccessible::queryAccessibleInterface(&link)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    // Pending events are processed before the count is checked, so the press action may reach
    // activated through the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.count(), 4);
}

// The name is set after the items and the index, and the value must still be the item at index 1.
TEST(LabelledComboBoxTest, AnnouncedByItsLabelWithTheChoiceAsValue)
{
    LabelledComboBox picker;
    picker.addItems({ QStringLiteral("Every 15 minutes"), QStringLiteral("Every 30 minutes") });
    picker.setCurrentIndex(1);
    picker.setAccessibleName(QStringLiteral("Refresh interval"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&picker);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Refresh interval"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Every 30 minutes"));
    // Exactly one child, which is the popup view, and indexOfChild must map it back to 0.
    ASSERT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(0)->object(), static_cast<QObject *>(picker.view()));
    EXPECT_EQ(accessible->indexOfChild(accessible->child(0)), 0);
}

} // namespace
} // namespace tallyvane
