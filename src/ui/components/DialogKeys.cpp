#include "ui/components/DialogKeys.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tallyvane::DialogKeys {

namespace {

// Sees the Return that no focused control used on its way up to the sheet, before the sheet runs its default. While a
// button has the focus the default button gives up its look, which the style draws like a focus ring: the one button
// marked is the one Return presses.
class ReturnKeys final : public QObject {
public:
    explicit ReturnKeys(QDialog &dialog)
        : QObject(&dialog)
        , m_dialog(dialog)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    }

    // The sheet chooses its default: at once, unless another command button has the focus, which keeps the look
    // while it is the one Return presses; the chosen default takes it when the focus moves on.
    void chooseDefault(QPushButton *button)
    {
        QAbstractButton *focused = focusedButton();
        if (!focused || focused == button) {
            m_resting = nullptr;
            button->setDefault(true);
            return;
        }
        if (QPushButton *shown = shownDefault(); shown && shown != focused)
            shown->setDefault(false);
        m_resting = button;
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
    void followFocus(QWidget *now)
    {
        if (!now || now->window() != &m_dialog)
            return;
        QAbstractButton *button = focusedButton();
        if (button && button != m_resting) {
            QPushButton *shown = shownDefault();
            if (shown && shown != button) {
                m_resting = shown;
                shown->setDefault(false);
            }
            return;
        }
        // Away from the other buttons: the default the sheet set comes back, unless it has chosen another meanwhile.
        if (m_resting && !shownDefault())
            m_resting->setDefault(true);
        m_resting = nullptr;
    }

    QPushButton *shownDefault() const
    {
        const QList<QPushButton *> buttons = m_dialog.findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->isDefault() && button->isVisible())
                return button;
        }
        return nullptr;
    }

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
    QPointer<QPushButton> m_resting;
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

void setDefault(QDialog &dialog, QPushButton *button)
{
    if (!button)
        return;
    for (QObject *child : dialog.children()) {
        if (auto *keys = dynamic_cast<ReturnKeys *>(child)) {
            keys->chooseDefault(button);
            return;
        }
    }
    button->setDefault(true);
}

void announce(QWidget *message)
{
    if (!message)
        return;
    QAccessibleEvent event(message, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace tallyvane::DialogKeys
