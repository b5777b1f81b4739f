#pragma once

#include <QString>

class QWidget;

namespace tallyvane::ReaderText {

// The name and description a screen reader is given for a widget. Qt tells a reader of every call to the widget's
// own setters, changed or not, and views set these texts on every update: through here only a new text is told.
void setName(QWidget *widget, const QString &name);
void setDescription(QWidget *widget, const QString &description);

// For a control whose tooltip, or a text field whose prompt, only repeats its name: Qt takes an empty description as
// none given and reads those in its place, so a reader would say the name twice. The tooltip and prompt still show.
void describeByNameAlone(QWidget *widget);

} // namespace tallyvane::ReaderText
