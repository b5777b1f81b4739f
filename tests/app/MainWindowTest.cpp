/*
 * Tests one MainWindow built on the fixture's store, settings, clock and notifier, with a settings
 * callback that only counts its calls. The checks cover its title and sidebar, the menu entries
 * and their shortcuts, and commands acting on the controller's WindowState and refresh
 * coordinator. They also cover keys while the account editor sheet is open: command keys reach the
 * window from the sheet, while a focused text field keeps its editing keys. openEditorOf opens the
 * editor by setting WindowState, not by clicking.
 */
#include "app/MainWindow.h"

#include "store/ProviderAccount.h"
#include "support/ActiveWindow.h"
#include "support/AppFixture.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/SidebarView.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

class MainWindowTest : public test::AppFixture {
protected:
    int settingsOpened = 0;
    MainWindow window { *m_store, *m_settings, m_clock, m_notifier, [this] { ++settingsOpened; } };

    // Shows the window with `account` selected and its editor open; null when the editor did not open.
    QDialog *openEditorOf(const std::shared_ptr<ProviderAccount> &account)
    {
        // The window is made active first, and when that fails null comes back without opening
        // anything; the editor state is set after the selection, so the sheet and the selection
        // name the same account.
        window.activate();
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        WindowState &state = window.controller().windowState();
        state.setSelection(SidebarSelection::ofAccount(account->id()));
        state.setEditorState(EditorState::forAccount(account->id()));
        return window.contentView()->editorSheet();
    }
};

TEST_F(MainWindowTest, TitledWithTheProductAndHoldingTheSidebar)
{
    window.activate();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tallyvane"));
    ASSERT_NE(window.contentView(), nullptr);
    EXPECT_TRUE(window.controller().hasStarted());
    EXPECT_NE(window.findChild<SidebarView *>(QStringLiteral("sidebar")), nullptr);
}

TEST_F(MainWindowTest, MenusHoldTheCommandsWithTheirShortcuts)
{
    struct CommandCase {
        const char *name;
        QString menu;
        QString text;
        QKeySequence shortcut;
    };
    // The Settings shortcut comes from MainWindow::settingsShortcut(), because it depends on the
    // platform's Preferences key.
    const std::vector<CommandCase> cases {
        { "addAccount", QStringLiteral("&File"), QStringLiteral("Add Account"), QKeySequence(Qt::CTRL | Qt::Key_N) },
        { "settings", QStringLiteral("&File"), QStringLiteral("Settings…"), MainWindow::settingsShortcut() },
        { "closeWindow", QStringLiteral("&File"), QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W) },
        { "refreshUsage", QStringLiteral("&View"), QStringLiteral("Refresh Usage"),
            QKeySequence(Qt::CTRL | Qt::Key_R) },
        { "deleteSelectedAccount", QStringLiteral("&View"), QStringLiteral("Delete Selected Account"),
            QKeySequence(Qt::CTRL | Qt::Key_Backspace) },
    };
    for (const CommandCase &command : cases) {
        QAction *action = window.action(QString::fromLatin1(command.name));
        ASSERT_NE(action, nullptr) << command.name;
        EXPECT_EQ(action->text(), command.text) << command.name;
        EXPECT_EQ(action->shortcut(), command.shortcut) << command.name;
        EXPECT_TRUE(action->isEnabled()) << command.name;
        bool inMenu = false;
        for (QAction *menuAction : window.menuBar()->actions()) {
            // Menus are matched by their text, & mnemonic marker included, and the action must be
            // that very object.
            if (menuAction->text() == command.menu && menuAction->menu()->actions().contains(action))
                inMenu = true;
        }
        EXPECT_TRUE(inMenu) << command.name;
    }
}

TEST_F(MainWindowTest, CommandsActOnTheWindowsControllerAndSettingsOpens)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    WindowState &state = window.controller().windowState();
    state.setSelection(SidebarSelection::ofAccount(work->id()));

    // The spy is made before the trigger, so a refresh that finishes quickly is still caught;
    // refreshingIDs is read right after the trigger, so the refresh has already started when
    // trigger() returns.
    QSignalSpy finished(&window.controller().refresh(), &RefreshCoordinator::refreshFinished);
    window.action(QStringLiteral("refreshUsage"))->trigger();
    EXPECT_TRUE(window.controller().refresh().refreshingIDs().contains(work->id()));
    ASSERT_TRUE(finished.wait(5000));
    window.action(QStringLiteral("deleteSelectedAccount"))->trigger();
    EXPECT_TRUE(state.isDeleteConfirmationShown());
    EXPECT_EQ(state.deleteTargetID(), work->id());
    // Cleared so the next command starts from a state without the confirmation.
    state.setDeleteConfirmationShown(false);
    window.action(QStringLiteral("addAccount"))->trigger();
    ASSERT_TRUE(state.editorState().has_value());
    EXPECT_EQ(state.editorState()->kind, EditorState::Kind::newAccount);

    window.action(QStringLiteral("settings"))->trigger();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MainWindowTest, CommandKeysReachTheWindowFromItsOpenEditor)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    const QPointer<QDialog> editing = openEditorOf(work);
    ASSERT_NE(editing, nullptr);
    WindowState &state = window.controller().windowState();
    // Each key below is sent with the sheet active, as asserted here and again before Ctrl+N.
    const auto sheetActive = [&editing] { return test::makeActive(editing); };
    ASSERT_TRUE(sheetActive());

    QSignalSpy finished(&window.controller().refresh(), &RefreshCoordinator::refreshFinished);
    // The key goes to the sheet, not the window, yet it starts the window's refresh.
    QTest::keyClick(editing, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(window.controller().refresh().refreshingIDs().contains(work->id()));
    ASSERT_TRUE(finished.wait(5000));

    // Away from a text field (where it deletes a word), Ctrl+Backspace asks about the selected account.
    auto *save = editing->findChild<QPushButton *>(QStringLiteral("saveButton"));
    ASSERT_NE(save, nullptr);
    // Focus moves to the Save button, which is not a text field, so Ctrl+Backspace is left to the
    // window's delete command.
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(state.isDeleteConfirmationShown());
    EXPECT_EQ(state.deleteTargetID(), work->id());
    state.setDeleteConfirmationShown(false);
    QApplication::processEvents();

    // An add request replaces the open editor with one for a new account.
    ASSERT_TRUE(sheetActive());
    QTest::keyClick(editing, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(state.editorState().has_value());
    EXPECT_EQ(state.editorState()->kind, EditorState::Kind::newAccount);
    // This is a different dialog from the one held in editing.
    QDialog *adding = window.contentView()->editorSheet();
    ASSERT_NE(adding, nullptr);
    EXPECT_NE(adding, editing.data());
    // The old editor goes by deferred deletion, so posted deletions are flushed before the
    // QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editing.isNull()) << "the editor of the account is gone";
    adding->reject();
    QApplication::processEvents();
}

TEST_F(MainWindowTest, ATextFieldOfTheEditorKeepsItsEditingKeys)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    QDialog *editing = openEditorOf(work);
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(test::makeActive(editing));
    const WindowState &state = window.controller().windowState();
    auto *label = editing->findChild<QLineEdit *>(QStringLiteral("accountLabelField"));
    ASSERT_NE(label, nullptr);
    label->setFocus(Qt::TabFocusReason);

    struct KeyCase {
        const char *name;
        int cursor;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    // Each key edits "Claude Team Plan" as a text field does, with the cursor where given.
    const std::vector<KeyCase> cases {
        { "Ctrl+Backspace", 16, Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("Claude Team ") },
        { "Ctrl+Delete", 0, Qt::Key_Delete, Qt::ControlModifier, QStringLiteral("Team Plan") },
        { "Ctrl+A then Delete", 3, Qt::Key_A, Qt::ControlModifier, QString() },
        { "Home then Ctrl+Delete", 16, Qt::Key_Home, Qt::NoModifier, QStringLiteral("Team Plan") },
    };
    // Traced on the 16-character text: at the end, Ctrl+Backspace drops "Plan" and leaves "Claude
    // Team "; at 0, Ctrl+Delete drops "Claude "; Ctrl+A selects all, so Delete empties the field
    // whatever the cursor; Home from 16 moves to 0, where Ctrl+Delete again leaves "Team Plan".
    for (const KeyCase &key : cases) {
        label->setText(QStringLiteral("Claude Team Plan"));
        label->setCursorPosition(key.cursor);
        QTest::keyClick(label, key.key, key.modifiers);
        // The second key of a pair shows the first one moved or selected as a text field does.
        if (key.key == Qt::Key_A)
            QTest::keyClick(label, Qt::Key_Delete);
        if (key.key == Qt::Key_Home)
            QTest::keyClick(label, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(label->text(), key.expected) << key.name;
        // No case may open the delete confirmation, although Ctrl+Backspace is also the window's
        // delete shortcut.
        EXPECT_FALSE(state.isDeleteConfirmationShown()) << key.name;
    }

    // A key no text field uses still reaches the window's commands from the field.
    QSignalSpy finished(&window.controller().refresh(), &RefreshCoordinator::refreshFinished);
    // Ctrl+R has no meaning in a line edit, so it passes on to the window's refresh command.
    QTest::keyClick(label, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(window.controller().refresh().refreshingIDs().contains(work->id()));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(state.isDeleteConfirmationShown());
    editing->reject();
    QApplication::processEvents();
}

} // namespace
} // namespace tallyvane
