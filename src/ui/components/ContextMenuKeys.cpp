#include "ui/components/ContextMenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tallyvane::ContextMenuKeys {

namespace {

class MenuKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return shiftF10(watched, static_cast<const QKeyEvent *>(event));
        case QEvent::ContextMenu:
            // From the Menu key or Shift+F10 alike; a menu it opens shows while the request is being answered.
            if (static_cast<const QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
                expectKeyboardMenu();
            return false;
        case QEvent::Show:
            if (m_keyboardMenuExpected) {
                if (auto *menu = qobject_cast<QMenu *>(watched)) {
                    m_keyboardMenuExpected = false;
                    // Once the menu has settled in, as a menu bar's menu opened from the keyboard has it.
                    QTimer::singleShot(0, menu, [menu] { focusFirstItem(menu); });
                }
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool shiftF10(QObject *watched, const QKeyEvent *key)
    {
        // Taken where the key reaches a widget, so a key sent to the widget itself (not through its window) counts
        // too; the window passes it on to the focused widget first.
        if (!watched->isWidgetType())
            return false;
        if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isEnabled())
            return false;
        // Where the Menu key puts it: at the text cursor, or the middle of the widget.
        const QPoint position = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, position, widget->mapToGlobal(position));
        QCoreApplication::sendEvent(widget, &request);
        return true;
    }

    // A request that opens no menu must not leave the next one, opened by the mouse, taken for a keyboard's.
    void expectKeyboardMenu()
    {
        if (m_keyboardMenuExpected)
            return;
        m_keyboardMenuExpected = true;
        QTimer::singleShot(0, this, [this] { m_keyboardMenuExpected = false; });
    }

    // The keyboard is in the menu at once: its first item that can be chosen has the focus, and a reader hears it.
    static void focusFirstItem(QMenu *menu)
    {
        if (!menu->isVisible() || menu->activeAction())
            return;
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                return;
            }
        }
    }

    bool m_keyboardMenuExpected = false;
};

} // namespace

void install()
{
    static QPointer<MenuKeys> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new MenuKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

} // namespace tallyvane::ContextMenuKeys
