// More than one main window on the same store, each with its own controller, selection and detail.
#include "app/MainWindow.h"

#include "support/ActiveWindow.h"
#include "support/AppFixture.h"
#include "ui/monitoring/AccountDetailView.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/SidebarView.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Fixture giving each test two accounts in the shared store, the first created ten time units
// before the second, with onboarding marked completed in the settings every window shares.
class MultiWindowTest : public test::AppFixture {
protected:
    MultiWindowTest()
    {
        first = addAccount(account(AIProvider::openAI).label(QStringLiteral("First")).createdAt(kNow - 20));
        second = addAccount(account(AIProvider::xAI).label(QStringLiteral("Second")).createdAt(kNow - 10));
        m_settings->setOnboardingCompleted(true);
    }

    // Each call builds a new MainWindow over the same store, settings, clock and notifier, so
    // windows differ only in their own controller; settling after activate lets posted work run
    // before the test looks at the window.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = std::make_unique<MainWindow>(*m_store, *m_settings, m_clock, m_notifier, [] {});
        window->activate();
        settle();
        return window;
    }

    // Pending deferred deletions are delivered first, then the rest of the queue, so widgets
    // removed by a state change are gone before the next assertion looks for them.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Shortcut to the per-window state, which the tests change directly instead of going through
    // the interface.
    static WindowState &state(MainWindow &window) { return window.controller().windowState(); }

    std::shared_ptr<ProviderAccount> first;
    std::shared_ptr<ProviderAccount> second;
};

TEST_F(MultiWindowTest, NewWindowCommandOpensAnotherWindowOnTheSameStore)
{
    // Declared before `window` so it is destroyed after it, since the handler given to `window`
    // holds it by reference.
    std::vector<std::unique_ptr<MainWindow>> opened;
    auto window = makeWindow();
    QAction *command = window->action(QStringLiteral("newWindow"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // The command starts disabled and is enabled only once a new-window handler is set.
    EXPECT_FALSE(command->isEnabled()) << "nothing to open windows with yet";
    window->setNewWindowHandler([this, &opened] { opened.push_back(makeWindow()); });
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    ASSERT_EQ(opened.size(), 1u);
    // Distinct controller objects but equal account lists, since both windows read the one store.
    EXPECT_NE(&opened.front()->controller(), &window->controller());
    EXPECT_EQ(opened.front()->controller().accounts(), window->controller().accounts());
}

TEST_F(MultiWindowTest, ACommandActsOnlyInTheWindowItWasGivenIn)
{
    auto left = makeWindow();
    auto right = makeWindow();
    // Each window selects a different account, so the target of a delete tells which window's
    // state the command acted on.
    state(*left).setSelection(SidebarSelection::ofAccount(first->id()));
    state(*right).setSelection(SidebarSelection::ofAccount(second->id()));
    settle();
    // Key clicks go to the active window, so the test waits until the right window really is
    // active before sending keys.
    right->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(right.get()));

    // The keys given in the second window ask about its own account, there and only there.
    QTest::keyClick(right.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(state(*right).isDeleteConfirmationShown());
    EXPECT_EQ(state(*right).deleteTargetID(), second->id());
    EXPECT_FALSE(state(*left).isDeleteConfirmationShown());
    EXPECT_EQ(left->findChild<ConfirmationDialog *>(QStringLiteral("deleteConfirmation")), nullptr);
    // The confirmation is dismissed through state and settled, so the next shortcut starts with no
    // dialog open.
    state(*right).setDeleteConfirmationShown(false);
    settle();

    right->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(right.get()));
    QTest::keyClick(right.get(), Qt::Key_N, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(state(*right).editorState().has_value());
    EXPECT_FALSE(state(*left).editorState().has_value());
    EXPECT_EQ(left->contentView()->editorSheet(), nullptr);

    // Given in the second window's editor, a command acts on the window under it.
    QDialog *editor = right->contentView()->editorSheet();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::makeActive(editor));
    auto *save = editor->findChild<QPushButton *>(QStringLiteral("saveButton"));
    ASSERT_NE(save, nullptr);
    // Focus sits on a button inside the sheet, so the key click starts from the dialog rather than
    // the main window, yet it must still reach the right window's state.
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(state(*right).isDeleteConfirmationShown());
    EXPECT_FALSE(state(*left).isDeleteConfirmationShown());
    state(*right).setDeleteConfirmationShown(false);
    // Both the confirmation and the editor are cleared, so the windows are torn down with no sheet
    // open.
    state(*right).setEditorState(std::nullopt);
    settle();
}

// What a later launch does to the window it brings forward: the sheet open over that window comes with it, also when
// another window opened a sheet of its own since.
TEST_F(MultiWindowTest, BringingAWindowForwardBringsItsOwnSheet)
{
    auto left = makeWindow();
    auto right = makeWindow();
    // Opens a sheet by setting state and returns it only once it is exposed, else nullptr, so a
    // sheet that never appears fails the assertion that follows.
    const auto openEditor = [](MainWindow &window) -> QDialog * {
        state(window).setEditorState(EditorState::forNewAccount());
        settle();
        QDialog *sheet = window.contentView()->editorSheet();
        return sheet && QTest::qWaitForWindowExposed(sheet) ? sheet : nullptr;
    };
    QDialog *leftSheet = openEditor(*left);
    ASSERT_NE(leftSheet, nullptr);
    QDialog *rightSheet = openEditor(*right);
    ASSERT_NE(rightSheet, nullptr);
    // The right sheet is made active last, so the left sheet is not already active when the left
    // window is brought forward.
    ASSERT_TRUE(test::makeActive(rightSheet));

    // Activating each window in turn must make that window's own sheet the active window; qWaitFor
    // polls until it does or times out.
    left->activate();
    EXPECT_TRUE(QTest::qWaitFor([leftSheet] { return QApplication::activeWindow() == leftSheet; }));
    right->activate();
    EXPECT_TRUE(QTest::qWaitFor([rightSheet] { return QApplication::activeWindow() == rightSheet; }));

    state(*left).setEditorState(std::nullopt);
    state(*right).setEditorState(std::nullopt);
    settle();
}

TEST_F(MultiWindowTest, ADeleteInOneWindowUpdatesTheOther)
{
    auto left = makeWindow();
    auto right = makeWindow();
    // Both windows show the same account, the second one, which the left window then deletes.
    state(*left).setSelection(SidebarSelection::ofAccount(second->id()));
    state(*right).setSelection(SidebarSelection::ofAccount(second->id()));
    settle();
    ContentView *rightView = right->contentView();
    // QPointer becomes null if the page is destroyed, which lets the later check confirm the page
    // survived the route change.
    const QPointer<AccountDetailView> rightPage = rightView->accountPage();
    ASSERT_EQ(rightView->shownRoute(), DetailRoute::Kind::account);

    left->contentView()->routeAction()->trigger();
    auto *question = left->findChild<ConfirmationDialog *>(QStringLiteral("deleteConfirmation"));
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
    settle();

    // After the delete, the left window falls back to the overview, while the right window, whose
    // selection still names the removed account, shows the unavailable route.
    EXPECT_EQ(left->contentView()->shownRoute(), DetailRoute::Kind::overview);
    EXPECT_EQ(rightView->shownRoute(), DetailRoute::Kind::unavailable);
    EXPECT_FALSE(rightPage.isNull()) << "the other window's page stays alive for reuse";
    auto *rightSidebar = right->findChild<SidebarView *>(QStringLiteral("sidebar"));
    ASSERT_NE(rightSidebar, nullptr);
    // Of the two accounts only the first remains, and the right sidebar lists just that one.
    EXPECT_EQ(rightSidebar->input().accounts.size(), 1u);

    // A change saved in one window shows in the other.
    state(*right).setSelection(SidebarSelection::ofAccount(first->id()));
    settle();
    // The label is changed on the shared account object and written by save; settling then lets
    // the change reach the right window's detail page.
    first->setLabel(QStringLiteral("Renamed"));
    ASSERT_TRUE(m_store->save());
    settle();
    EXPECT_EQ(rightView->accountPage()->input().header.displayName, QStringLiteral("Renamed"));
}

} // namespace
} // namespace tallyvane
