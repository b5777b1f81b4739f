#include "ui/components/ReaderText.h"

#include <QWidget>

namespace tallyvane::ReaderText {

void setName(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescription(QWidget *widget, const QString &description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void describeByNameAlone(QWidget *widget)
{
    // Blank, not empty: a description of its own, which stops the fallback, and one a reader has nothing to say for.
    setDescription(widget, QStringLiteral(" "));
}

} // namespace tallyvane::ReaderText
