/*
 * Tests that a window with TextFieldKeys installed lets a focused field keep the editing shortcuts
 * it uses, while keys no field uses still reach the window's own commands. CommandWindow builds a
 * window with one window-wide action per key, each recording its key in triggered when it fires.
 * It then installs TextFieldKeys on the window, shows it, waits for it to become active and
 * focuses the given widget. Each test presses keys on that widget and reads triggered to see which
 * presses reached the window instead of the field.
 */
#include "ui/components/TextFieldKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A window with a command on Ctrl+Backspace, Ctrl+A and Ctrl+N, as the main window has, and one focused widget.
struct CommandWindow {
    // The layout is installed on the window, so adding the widget to it reparents the widget to
    // the window; the window then owns and deletes it, which is why callers pass a bare new.
    explicit CommandWindow(QWidget *focused)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(focused);
        // Each key gets its own action, so triggered records exactly which shortcut fired and not
        // just that one did.
        for (const QKeySequence &key : { QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_A),
                 QKeySequence(Qt::CTRL | Qt::Key_N) }) {
            auto *command = new QAction(&window);
            command->setShortcut(key);
            // A window-wide context makes the action fire wherever focus sits in the window, so it
            // competes with the focused field for the same key.
            command->setShortcutContext(Qt::WindowShortcut);
            // The lambda captures this, so a CommandWindow must stay where it was built: copying
            // or moving it would leave the actions appending to the old object's list.
            QObject::connect(command, &QAction::triggered, &window, [this, key] { triggered.append(key); });
            window.addAction(command);
        }
        TextFieldKeys::install(&window);
        window.show();
        window.activateWindow();
        // Window shortcuts only fire in the active window, so focus and key presses are meaningful
        // only once activation is confirmed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        focused->setFocus(Qt::TabFocusReason);
    }

    QWidget window;
    QList<QKeySequence> triggered;
};

TEST(TextFieldKeys, AFocusedFieldTakesItsEditingKeysAndLeavesTheRestToTheWindow)
{
    struct FieldCase {
        const char *name;
        std::function<QWidget *()> make;
        // Whether Ctrl+Backspace and Ctrl+A reach the field rather than the window's commands.
        bool keepsDelete;
        bool keepsSelectAll;
    };
    const std::vector<FieldCase> cases {
        { "line edit", [] { return new QLineEdit(QStringLiteral("Claude Team")); }, true, true },
        { "read-only line edit",
            [] {
                auto *line = new QLineEdit(QStringLiteral("Claude Team"));
                line->setReadOnly(true);
                return line;
            },
            false, true },
        { "spin box", [] { return new QSpinBox; }, true, true },
        { "editable combo box",
            [] {
                auto *combo = new QComboBox;
                combo->setEditable(true);
                return combo;
            },
            true, true },
        { "plain combo box", [] { return new QComboBox; }, false, false },
        { "plain text edit", [] { return new QPlainTextEdit(QStringLiteral("a b")); }, true, true },
        { "button", [] { return new QPushButton(QStringLiteral("Save")); }, false, false },
    };
    for (const FieldCase &field : cases) {
        QWidget *focused = field.make();
        // The host lives for one iteration only; destroying it deletes the window and the field,
        // so no case sees another's presses.
        CommandWindow host(focused);
        // If focus landed elsewhere, every later expectation would test the wrong widget, so the
        // case stops here.
        ASSERT_EQ(QApplication::focusWidget(), focused) << field.name;
        QTest::keyClick(focused, Qt::Key_Backspace, Qt::ControlModifier);
        // A field that keeps the key consumes it, so the window's command must not have fired; a
        // field that does not keep it must let the command fire.
        EXPECT_EQ(host.triggered.contains(QKeySequence(Qt::CTRL | Qt::Key_Backspace)), !field.keepsDelete)
            << field.name;
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(host.triggered.contains(QKeySequence(Qt::CTRL | Qt::Key_A)), !field.keepsSelectAll) << field.name;
        // No text field uses Ctrl+N: the window's command runs from every one.
        QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(host.triggered.contains(QKeySequence(Qt::CTRL | Qt::Key_N))) << field.name;
    }
}

TEST(TextFieldKeys, CtrlBackspaceDeletesTheWordBeforeTheCursor)
{
    auto *line = new QLineEdit(QStringLiteral("Gemini Lab"));
    CommandWindow host(line);
    // The cursor goes after the last character, so Ctrl+Backspace removes the last word and keeps
    // the space before it; triggered staying empty shows the field consumed the key.
    line->setCursorPosition(int(line->text().size()));
    QTest::keyClick(line, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(line->text(), QStringLiteral("Gemini "));
    EXPECT_TRUE(host.triggered.isEmpty());
}

} // namespace
} // namespace tallyvane
