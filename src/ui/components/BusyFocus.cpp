/*
 * Parks keyboard focus in a field while a task button is disabled and remembers that button. An
 * event filter on the field watches its key presses and focus loss to decide whether focus goes
 * back when the button is enabled again.
 */
#include "ui/components/BusyFocus.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace tallyvane {

BusyFocus::BusyFocus(QWidget *field, QObject *parent)
    : QObject(parent)
    , m_field(field)
{
    if (m_field)
        m_field->installEventFilter(this);
}

void BusyFocus::setEnabled(QAbstractButton *button, bool enabled)
{
    if (!button)
        return;
    // A button is remembered only when disabling takes focus away from it and a visible, enabled
    // field can receive it.
    if (!enabled && button->isEnabled() && button->hasFocus() && m_field && m_field->isVisible()
        && m_field->isEnabled()) {
        m_field->setFocus(Qt::OtherFocusReason);
        m_button = button;
    }
    button->setEnabled(enabled);
    // Focus returns only if it is still in the field and the button can be seen.
    if (enabled && m_button == button) {
        m_button = nullptr;
        if (m_field && m_field->hasFocus() && button->isVisible())
            button->setFocus(Qt::OtherFocusReason);
    }
}

bool BusyFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Without a waiting button, every event passes through untouched.
    if (watched != m_field || !m_button)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The second press of a retry: nothing to type.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)
            return true;
        // Typing of its own: the focus stays where the user now works.
        if (!key->text().isEmpty() && key->text().front().isPrint())
            m_button = nullptr;
    } else if (event->type() == QEvent::FocusOut) {
        m_button = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tallyvane
