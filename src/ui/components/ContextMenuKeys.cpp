#include "ui/components/ContextMenuKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tallyvane::ContextMenuKeys {

namespace {

class ShiftF10 : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Taken where the key reaches a widget, so a key sent to the widget itself (not through its window) counts
        // too; the window passes it on to the focused widget first.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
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
};

} // namespace

void install()
{
    static QPointer<ShiftF10> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new ShiftF10(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

} // namespace tallyvane::ContextMenuKeys
