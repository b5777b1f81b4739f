#include "ui/components/DialogKeys.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>

namespace tallyvane::DialogKeys {

void keepReturnForDefault(QDialog &dialog)
{
    const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);
}

void announce(QWidget *message)
{
    if (!message)
        return;
    QAccessibleEvent event(message, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace tallyvane::DialogKeys
