#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace tallyvane {

// Keeps a focused text field's editing keys away from the window's shortcuts. A window's command may share a key
// with text editing (Ctrl+Backspace deletes the previous word and also deletes the selected account); while a text
// field of the window has the focus, the field gets the key and the command does not run. Keys a text field does
// not use still reach the window's commands.
class TextFieldKeys : public QObject {
    Q_OBJECT

public:
    // Watches `window`'s shortcut checks for as long as it lives.
    static void install(QWidget *window);

    // True when `focus` edits or selects text and `key` is one of the keys it uses for that: word and line deletion,
    // select all, start and end of the line, word moves and the clipboard. A read-only field keeps only the keys
    // that do not change its text.
    static bool isEditingKey(const QWidget *focus, const QKeyEvent &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TextFieldKeys(QObject *parent);
};

} // namespace tallyvane
