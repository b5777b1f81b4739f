// The pop-up picker as a screen reader finds it: named by its label, its chosen item told as its value, as its text
// and as the selected item of its list, whatever changed the choice.
#include "ui/components/LabelledComboBox.h"

#include "ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

// One way of moving the choice from the first item to the second; the name is what PrintTo writes
// and what becomes the suffix of each instance.
struct ChangeCase {
    const char *name;
    std::function<void(LabelledComboBox &)> change;
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each test gets a fresh picker with a name and three items; no index is set, so the picker starts
// on the first item.
class PickerReading : public ::testing::TestWithParam<ChangeCase> {
protected:
    PickerReading()
    {
        picker.setAccessibleName(QStringLiteral("Sort subscriptions"));
        picker.addItems({ QStringLiteral("Attention first"), QStringLiteral("Name"), QStringLiteral("Provider") });
    }

    LabelledComboBox picker;
};

TEST_F(PickerReading, ReadsItsFirstChoiceBeforeAnyChange)
{
    test::expectPickerReads(&picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Attention first"));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&picker);
    // Before any popup the picker reads as expandable and collapsed, and not editable, so its
    // value comes from the item list alone.
    EXPECT_TRUE(read->state().expandable);
    EXPECT_TRUE(read->state().collapsed);
    EXPECT_FALSE(read->state().editable);
}

TEST_P(PickerReading, EveryChangeOfChoiceIsRead)
{
    // The key and popup cases need a shown, active, focused window before QTest key clicks reach
    // the picker; the host case shares the same setup.
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.setFocus();
    GetParam().change(picker);
    // This assert stops the test before the read check when the change itself missed "Name", so a
    // failed change is not reported as a wrong reading.
    ASSERT_EQ(picker.currentText(), QStringLiteral("Name"));
    test::expectPickerReads(&picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Name"));
}

INSTANTIATE_TEST_SUITE_P(Changes, PickerReading,
    ::testing::Values(ChangeCase { "byTheHost", [](LabelledComboBox &picker) { picker.setCurrentIndex(1); } },
        ChangeCase { "byTheDownKey", [](LabelledComboBox &picker) { QTest::keyClick(&picker, Qt::Key_Down); } },
        ChangeCase { "fromThePopup",
            [](LabelledComboBox &picker) {
                // Keys are sent only once the popup view is visible; Down moves the highlight from
                // "Attention first" to "Name" and Return commits it.
                picker.showPopup();
                ASSERT_TRUE(QTest::qWaitFor([&] { return picker.view()->isVisible(); }));
                QTest::keyClick(picker.view(), Qt::Key_Down);
                QTest::keyClick(picker.view(), Qt::Key_Return);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Escape closes the popup without committing, so the highlighted "Name" is dropped and the reading
// must fall back to "Attention first".
TEST_F(PickerReading, AListWalkedWithoutAChoiceGoesBackToTheChosenItem)
{
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    picker.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.view()->isVisible(); }));
    QTest::keyClick(picker.view(), Qt::Key_Down);
    QTest::keyClick(picker.view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.view()->isVisible(); }));
    test::expectPickerReads(&picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Attention first"));
}

TEST_F(PickerReading, ANewListKeepsTheChosenItemSelected)
{
    // Choosing index 2 and then clearing leaves no item, which reads as an empty value; the new
    // items then make "Every 15 minutes" current, and the reading has to follow that rather than
    // the cleared "Provider".
    picker.setCurrentIndex(2);
    picker.clear();
    test::expectPickerReads(&picker, QStringLiteral("Sort subscriptions"), QString());
    picker.addItems({ QStringLiteral("Every 15 minutes"), QStringLiteral("Every hour") });
    test::expectPickerReads(&picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Every 15 minutes"));
}

} // namespace
} // namespace tallyvane
