/*
 * Installs a window-wide event filter that claims shortcut checks for keys the focused text widget
 * needs, so the key reaches that widget instead of a window shortcut. access() sorts the focused
 * widget into no text, read-only text or editable text. isEditingKey matches the key against the
 * reading keys, and also the editing keys when the widget is editable. eventFilter accepts the
 * ShortcutOverride when that match holds.
 */
#include "ui/components/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

namespace tallyvane {

namespace {

enum class TextAccess { none, readOnly, editable };

// Line edits and spin boxes count as editable unless they are read-only. A combo box counts only
// when it is editable and is never read-only. Text edits are judged by their interaction flags,
// and any other widget counts as none.
TextAccess access(const QWidget *focus)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(focus))
        return line->isReadOnly() ? TextAccess::readOnly : TextAccess::editable;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(focus))
        return spin->isReadOnly() ? TextAccess::readOnly : TextAccess::editable;
    if (const auto *combo = qobject_cast<const QComboBox *>(focus))
        return combo->isEditable() ? TextAccess::editable : TextAccess::none;
    Qt::TextInteractionFlags flags;
    if (const auto *text = qobject_cast<const QTextEdit *>(focus))
        flags = text->textInteractionFlags();
    else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focus))
        flags = plain->textInteractionFlags();
    else
        return TextAccess::none;
    if (flags & Qt::TextEditable)
        return TextAccess::editable;
    // A non-editable text edit that allows selection still claims the reading keys, for example
    // Copy and SelectAll.
    return flags & (Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse) ? TextAccess::readOnly : TextAccess::none;
}

// These keys move or select without changing the text, plus Copy; a read-only field claims only
// these.
constexpr std::array kReadingKeys {
    QKeySequence::Copy,
    QKeySequence::SelectAll,
    QKeySequence::MoveToStartOfLine,
    QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToStartOfBlock,
    QKeySequence::MoveToEndOfBlock,
    QKeySequence::MoveToStartOfDocument,
    QKeySequence::MoveToEndOfDocument,
    QKeySequence::MoveToNextWord,
    QKeySequence::MoveToPreviousWord,
    QKeySequence::SelectStartOfLine,
    QKeySequence::SelectEndOfLine,
    QKeySequence::SelectStartOfBlock,
    QKeySequence::SelectEndOfBlock,
    QKeySequence::SelectStartOfDocument,
    QKeySequence::SelectEndOfDocument,
    QKeySequence::SelectNextWord,
    QKeySequence::SelectPreviousWord,
};

// These keys change the text, and only an editable field claims them.
constexpr std::array kEditingKeys {
    QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord,
    QKeySequence::DeleteEndOfLine,
    QKeySequence::DeleteCompleteLine,
    QKeySequence::Backspace,
    QKeySequence::Delete,
    QKeySequence::Cut,
    QKeySequence::Paste,
    QKeySequence::Undo,
    QKeySequence::Redo,
};

template <std::size_t Size>
bool matchesAny(const QKeyEvent &key, const std::array<QKeySequence::StandardKey, Size> &keys)
{
    for (const QKeySequence::StandardKey standard : keys) {
        if (key.matches(standard))
            return true;
    }
    return false;
}

} // namespace

TextFieldKeys::TextFieldKeys(QObject *parent)
    : QObject(parent)
{
}

void TextFieldKeys::install(QWidget *window)
{
    // A second install on the same window finds the filter among its direct children and returns,
    // so no key is checked twice. The filter is a child of the window and is deleted with it.
    if (!window || window->findChild<TextFieldKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new TextFieldKeys(window));
}

bool TextFieldKeys::isEditingKey(const QWidget *focus, const QKeyEvent &key)
{
    switch (access(focus)) {
    case TextAccess::none:
        return false;
    case TextAccess::readOnly:
        return matchesAny(key, kReadingKeys);
    case TextAccess::editable:
        return matchesAny(key, kReadingKeys) || matchesAny(key, kEditingKeys);
    }
    return false;
}

bool TextFieldKeys::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut check the focused field did not claim travels up to its window before any shortcut runs.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    const auto *window = static_cast<QWidget *>(watched);
    const QWidget *focus = window->focusWidget();
    // When nothing has the focus, or the focus is in another window, the event is left to Qt.
    if (!focus || focus->window() != window)
        return false;
    if (!isEditingKey(focus, *static_cast<QKeyEvent *>(event)))
        return false;
    // Accepted, the key goes to the field as an ordinary key press.
    event->accept();
    return true;
}

} // namespace tallyvane
