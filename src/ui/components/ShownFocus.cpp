/*
 * Chooses where the keyboard focus may go by walking Qt's focus chain inside a scope, and moves a
 * focus out of a section about to be hidden.
 */
#include "ui/components/ShownFocus.h"

#include <QApplication>
#include <QWidget>

namespace tallyvane::ShownFocus {

bool canHold(const QWidget *widget, const QWidget *scope)
{
    if (!widget || !widget->isEnabled() || !widget->isVisibleTo(scope))
        return false;
    // Off screen, the size is not final and is not judged; on screen, a zero-size widget cannot
    // hold the focus.
    return !widget->isVisible() || !widget->size().isEmpty();
}

QWidget *first(QWidget *scope)
{
    if (!scope)
        return nullptr;
    for (QWidget *widget = scope->nextInFocusChain(); widget && widget != scope; widget = widget->nextInFocusChain()) {
        // Widgets with a focus proxy are skipped.
        if (scope->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()
            && canHold(widget, scope))
            return widget;
    }
    return nullptr;
}

void handOver(QWidget *section, QWidget *control)
{
    QWidget *focus = QApplication::focusWidget();
    if (!section || !control || !focus || !section->isAncestorOf(focus) || control == focus)
        return;
    if (section->isAncestorOf(control) || !canHold(control, control->window()))
        return;
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace tallyvane::ShownFocus
