#include "app/StoreRefusal.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

TEST(StoreRefusalTest, IsShownInAWindowOnlyWhereSomeoneCanSeeIt)
{
    const struct {
        const char *platform;
        bool shown;
    } cases[] = { { "xcb", true }, { "wayland", true }, { "wayland-egl", true }, { "offscreen", false },
        { "minimal", false } };
    for (const auto &c : cases)
        EXPECT_EQ(StoreRefusal::showsWindow(QString::fromLatin1(c.platform)), c.shown) << c.platform;
}

TEST(StoreRefusalTest, TheWindowSaysTheSentenceAndThatTheFilesAreKept)
{
    const QString sentence = QStringLiteral("The store /home/sam/tracker.store cannot be opened: its lock file "
                                            "/home/sam/tracker.store.lock is a symbolic link, so Tallyvane cannot "
                                            "tell whether another copy is using the store.");
    const std::unique_ptr<QMessageBox> box = StoreRefusal::window(sentence);
    EXPECT_EQ(box->windowTitle().toStdString(), "Tallyvane");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), sentence);
    EXPECT_EQ(box->informativeText().toStdString(), "The store\u2019s files are left as they are.");
    EXPECT_EQ(box->accessibleName().toStdString(), "Tallyvane cannot open its store");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Close);
}

// Every way a person closes a window closes this one.
TEST(StoreRefusalTest, TheButtonReturnEscapeAndTheWindowsCloseButtonEachCloseIt)
{
    const struct {
        const char *name;
        std::function<void(QMessageBox &)> close;
    } cases[] = {
        { "the button", [](QMessageBox &box) { box.buttons().front()->click(); } },
        { "Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); } },
        { "Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); } },
        { "the window's close button", [](QMessageBox &box) { box.close(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMessageBox> box = StoreRefusal::window(QStringLiteral("The store cannot be opened."));
        QSignalSpy finished(box.get(), &QDialog::finished);
        box->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        c.close(*box);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(box->isVisible());
    }
}

} // namespace
} // namespace tallyvane
