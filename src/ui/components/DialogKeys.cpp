#include "ui/components/DialogKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace tallyvane::DialogKeys {

namespace {

// Sees the Return that no focused control used on its way up to the sheet, before the sheet runs its default.
class ReturnKeys final : public QObject {
public:
    explicit ReturnKeys(QDialog &dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_dialog || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Enter && key->modifiers() == Qt::KeypadModifier;
        if (!enter && (key->key() != Qt::Key_Return || key->modifiers() != Qt::NoModifier))
            return false;
        QAbstractButton *button = focusedButton();
        if (!button)
            return false;
        button->click();
        return true;
    }

private:
    // A command button of this sheet with the focus; tiles, cards and check boxes are choices and leave Return to
    // the default.
    QAbstractButton *focusedButton() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != &m_dialog || !focus->isVisible() || !focus->isEnabled())
            return nullptr;
        if (auto *push = qobject_cast<QPushButton *>(focus))
            return push;
        return qobject_cast<QToolButton *>(focus);
    }

    QDialog &m_dialog;
};

} // namespace

void returnPressesFocusedButton(QDialog &dialog)
{
    // No button takes the default by having had the focus; the filter presses the focused one instead.
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);
    dialog.installEventFilter(new ReturnKeys(dialog));
}

void announce(QWidget *message)
{
    if (!message)
        return;
    QAccessibleEvent event(message, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace tallyvane::DialogKeys
