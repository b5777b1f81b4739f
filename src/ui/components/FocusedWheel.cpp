#include "ui/components/FocusedWheel.h"

#include <QEvent>
#include <QWidget>

namespace tallyvane {

FocusedWheel::FocusedWheel(QObject *parent)
    : QObject(parent)
{
}

void FocusedWheel::install(QWidget *picker)
{
    if (!picker)
        return;
    picker->setFocusPolicy(Qt::StrongFocus);
    picker->installEventFilter(new FocusedWheel(picker));
}

bool FocusedWheel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType() || static_cast<QWidget *>(watched)->hasFocus())
        return false;
    // Ignored, the wheel travels on to the parents, where the scroll area scrolls.
    event->ignore();
    return true;
}

} // namespace tallyvane
