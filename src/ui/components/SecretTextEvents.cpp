#include "ui/components/SecretTextEvents.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

namespace tallyvane::SecretTextEvents {

namespace {

// Where events went before the guard: a handler, or none for the platform's own bridge.
QAccessible::UpdateHandler g_below = nullptr;

void passOn(QAccessibleEvent *event)
{
    if (g_below) {
        g_below(event);
        return;
    }
    // Qt gives a table its model change before any handler sees the event, and no desktop bridge uses the event
    // itself: sent through once more, the change would be applied to the table's cells twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // With no handler in place the event takes the platform's path, as it would have without the guard.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

// The text as the field draws it: its mask character for each character, or nothing for a field that shows nothing.
QString masked(const QLineEdit &field, const QString &text)
{
    if (field.echoMode() == QLineEdit::NoEcho || text.isEmpty())
        return QString();
    const QChar mask(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field));
    return QString(text.size(), mask);
}

void guard(QAccessibleEvent *event)
{
    const auto *field = qobject_cast<const QLineEdit *>(event->object());
    if (!field || field->echoMode() == QLineEdit::Normal) {
        passOn(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *told = static_cast<const QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent safe(event->object(), told->changePosition(), masked(*field, told->textInserted()));
        safe.setCursorPosition(told->cursorPosition());
        passOn(&safe);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *told = static_cast<const QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent safe(event->object(), told->changePosition(), masked(*field, told->textRemoved()));
        safe.setCursorPosition(told->cursorPosition());
        passOn(&safe);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *told = static_cast<const QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent safe(event->object(), told->changePosition(), masked(*field, told->textRemoved()),
            masked(*field, told->textInserted()));
        safe.setCursorPosition(told->cursorPosition());
        passOn(&safe);
        return;
    }
    default:
        passOn(event);
        return;
    }
}

} // namespace

void install()
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&guard);
    if (before != &guard)
        g_below = before;
}

} // namespace tallyvane::SecretTextEvents
