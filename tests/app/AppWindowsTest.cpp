// Where the app's windows open, and closing one of them, on a 1440 x 900 screen (see this folder's CMakeLists.txt).
#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "support/AppFixture.h"
#include "ui/shell/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Every test starts with one OpenAI account labelled Work in the fixture's store and onboarding
// marked completed, and opens its windows through the AppWindows member below.
class AppWindowsTest : public test::AppFixture {
protected:
    AppWindowsTest()
    {
        addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
        m_settings->setOnboardingCompleted(true);
    }

    void SetUp() override
    {
        // The expected positions below are worked out for a 1440 x 900 available area; on any
        // other screen the test stops here instead of failing on positions.
        ASSERT_EQ(area().size(), QSize(1440, 900)) << "run through ctest, which gives the app tests their screen";
    }

    // The primary screen's available geometry leaves out the space desktop panels take, and
    // windows must stay whole inside it.
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static void settle()
    {
        // Deferred deletions are flushed first, so windows removed with deleteLater are gone
        // before the remaining events run and before the checks after them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    MainWindow *openFirst(const QPoint &at)
    {
        MainWindow *first = windows.openWindow();
        // For a window, move() places the frame's top-left, which the new-window test checks
        // against the frame geometry; settle() then runs the pending events so the window has its
        // place before the caller reads it.
        first->move(at);
        settle();
        return first;
    }

    // The link opener does nothing, so no test opens a URL.
    AppWindows windows { *m_store, *m_settings, m_clock, m_notifier, [](const QUrl &) {} };
};

TEST_F(AppWindowsTest, ANewWindowOpensAStepOffItsOpenerAndWholeOnTheScreen)
{
    // Each case gives the opener's frame position and the offset the new frame should have from
    // it. With a 764-high frame, a 28 step down from y 40 ends at 832, inside 900, but from y 110
    // it would end at 902, so the window steps up and left instead; the corner case puts a 1184 x
    // 764 frame flush against the bottom-right corner.
    const struct {
        const char *name;
        QPoint opener;
        QPoint step;
    } cases[] = {
        { "room below and right", QPoint(60, 40), QPoint(28, 28) },
        // A window 760 high low on a 900-high screen: the next one steps up and left instead of running off.
        { "near the bottom", QPoint(200, 110), QPoint(-28, -28) },
        { "in the far corner", QPoint(1440 - 1184, 900 - 764), QPoint(-28, -28) },
    };
    // Each pass deletes both of its windows at the end, so the count of two checked below holds
    // only this case's opener and the new window.
    for (const auto &c : cases) {
        MainWindow *first = openFirst(c.opener);
        const QRect openerFrame = first->frameGeometry();
        ASSERT_EQ(openerFrame.topLeft(), c.opener) << c.name;
        // Triggered on the opener's own action, so the step is measured from this window's frame.
        first->action(QStringLiteral("newWindow"))->trigger();
        settle();
        ASSERT_EQ(windows.windows().size(), 2u) << c.name;
        // The newest window is last in the list.
        MainWindow *second = windows.windows().back();
        EXPECT_TRUE(second->isVisible()) << c.name;
        EXPECT_EQ(second->size(), first->size()) << c.name;
        EXPECT_EQ(second->frameGeometry().topLeft(), openerFrame.topLeft() + c.step) << c.name;
        // Stepping alone could push the frame off the area; the new frame must stay whole on it.
        EXPECT_TRUE(area().contains(second->frameGeometry())) << c.name;
        delete second;
        delete first;
        settle();
    }
}

TEST_F(AppWindowsTest, SettingsOpenOverTheWindowThatAskedForThem)
{
    const struct {
        const char *name;
        QPoint opener;
    } cases[] = {
        { "middle of the screen", QPoint(130, 70) },
        { "opener in the top-left corner", QPoint(0, 0) },
    };
    for (const auto &c : cases) {
        MainWindow *first = openFirst(c.opener);
        first->action(QStringLiteral("settings"))->trigger();
        settle();
        // Held through QPointer, so a deleted settings window reads as null instead of dangling.
        const QPointer<SettingsWindow> settings = windows.settingsWindow();
        ASSERT_NE(settings, nullptr) << c.name;
        EXPECT_TRUE(settings->isVisible()) << c.name;
        const QRect frame = settings->frameGeometry();
        EXPECT_TRUE(area().contains(frame)) << c.name;
        // The two centres may differ by at most 2 pixels in x and y together, leaving room for
        // rounding when a frame is centred; for the opener at (0, 0) the settings must still be
        // whole on the area.
        EXPECT_LE((frame.center() - first->frameGeometry().center()).manhattanLength(), 2) << c.name;

        // Asked again from another window, the open settings stay where they are.
        first->action(QStringLiteral("newWindow"))->trigger();
        settle();
        windows.windows().back()->action(QStringLiteral("settings"))->trigger();
        settle();
        // The same settings window comes back, not a second one, and its frame did not move over
        // the new window.
        EXPECT_EQ(windows.settingsWindow(), settings.data()) << c.name;
        EXPECT_EQ(settings->frameGeometry(), frame) << c.name;
        delete settings.data();
        for (MainWindow *window : windows.windows())
            delete window;
        settle();
    }
}

TEST_F(AppWindowsTest, CtrlWClosesOnlyTheWindowItIsPressedIn)
{
    MainWindow *first = openFirst(QPoint(40, 40));
    first->action(QStringLiteral("newWindow"))->trigger();
    settle();
    const QPointer<MainWindow> second = windows.windows().back();
    // A window shortcut such as Ctrl+W fires only in the active window, so the key waits until the
    // second window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));

    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    settle();
    // The QPointer is null after settling, so closing deleted the window and did not just hide it.
    EXPECT_TRUE(second.isNull()) << "closed, and gone with it";
    ASSERT_EQ(windows.windows().size(), 1u);
    EXPECT_EQ(windows.windows().front(), first);
    EXPECT_TRUE(first->isVisible());
}

// What a later launch of the app brings forward: the main window the user was last in, restored if minimised.
TEST_F(AppWindowsTest, TheFrontmostWindowIsTheOneLastActiveAndComesBackFromMinimised)
{
    MainWindow *first = openFirst(QPoint(40, 40));
    first->action(QStringLiteral("newWindow"))->trigger();
    settle();
    const QPointer<MainWindow> second = windows.windows().back();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    EXPECT_EQ(windows.frontmost(), second);

    first->activate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    first->showMinimized();
    settle();
    ASSERT_TRUE(first->isMinimized());
    EXPECT_EQ(windows.frontmost(), first);
    // Activating what frontmost() returns brings the minimised window back, which a later launch
    // relies on.
    windows.frontmost()->activate();
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));

    // With the last active one closed, the newest one left.
    first->close();
    settle();
    EXPECT_EQ(windows.frontmost(), second);
    delete second;
    // Checked with no settle in between, so AppWindows drops a window as soon as it is deleted.
    EXPECT_EQ(windows.frontmost(), nullptr);
}

// A later launch while only the settings window is open gets a main window, in front; with one open, that one comes
// forward and no other opens.
TEST_F(AppWindowsTest, ALaterLaunchWithOnlyTheSettingsOpenGetsAMainWindow)
{
    MainWindow *first = openFirst(QPoint(40, 40));
    // With a main window already open, showWindow() returns it and opens no other.
    EXPECT_EQ(windows.showWindow(), first);
    EXPECT_EQ(windows.windows().size(), 1u);

    first->action(QStringLiteral("settings"))->trigger();
    settle();
    const QPointer<SettingsWindow> settings = windows.settingsWindow();
    ASSERT_NE(settings, nullptr);
    first->close();
    settle();
    ASSERT_TRUE(windows.windows().empty());
    ASSERT_TRUE(settings->isVisible());

    // With only the settings window left, showWindow() must open a new main window rather than
    // return null.
    MainWindow *shown = windows.showWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(windows.windows().size(), 1u);
    EXPECT_EQ(windows.windows().front(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    EXPECT_TRUE(area().contains(shown->frameGeometry()));
    EXPECT_TRUE(settings->isVisible()) << "the settings stay as they were";
    delete shown;
    delete settings.data();
    settle();
}

TEST(WindowPlacement, KeepsFramesWholeOnTheArea)
{
    const QRect area(0, 0, 1440, 900);
    const QSize frame(1184, 800);
    // Traced for a 1184 x 800 frame on a 1440 x 900 area: 115 + 800 = 915 runs 15 past the bottom,
    // so y becomes 100; 300 + 1184 = 1484 runs 44 past the right, so x becomes 256; negative
    // coordinates clamp to 0.
    const struct {
        const char *name;
        QPoint wanted;
        QPoint placed;
    } cases[] = {
        { "fits", QPoint(100, 50), QPoint(100, 50) },
        { "off the bottom", QPoint(100, 115), QPoint(100, 100) },
        { "off the right", QPoint(300, 0), QPoint(256, 0) },
        { "off the top-left", QPoint(-20, -5), QPoint(0, 0) },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::keptOnArea(c.wanted, frame, area), c.placed) << c.name;
    // Larger than the area: its top-left (and title bar) stays on it.
    EXPECT_EQ(WindowPlacement::keptOnArea(QPoint(50, 50), QSize(1600, 1000), area), QPoint(0, 0));
    // An area that does not start at the origin (a panel at the top, a second screen).
    EXPECT_EQ(WindowPlacement::keptOnArea(QPoint(1500, 0), frame, QRect(1440, 28, 1920, 1052)), QPoint(1500, 28));

    // fitted keeps the 1180 width, which fits 1280 with its 2 pixels of side margins, and cuts the
    // height to 720 - 24 - 1 = 695; the second call shows the last size acting as a floor: an 800
    // x 600 area cannot hold 980 x 650, yet 980 x 650 comes back.
    EXPECT_EQ(WindowPlacement::fitted(QSize(1180, 760), QMargins(1, 24, 1, 1), QRect(0, 0, 1280, 720), QSize(980, 650)),
        QSize(1180, 695));
    EXPECT_EQ(
        WindowPlacement::fitted(QSize(1180, 760), QMargins(), QRect(0, 0, 800, 600), QSize(980, 650)), QSize(980, 650));
}

} // namespace
} // namespace tallyvane
