#pragma once

#include "domain/Instant.h"
#include "ui/theme/Typography.h"
#include "workspace/editor/EditorForm.h"

#include <QString>

#include <functional>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QWidget;

namespace tallyvane {

// What every section of the editor is drawn from: the editor's fields, and whether a stored account is edited.
struct EditorSectionInput {
    EditorForm form;
    bool editsExisting = false;
};

// How a section reports a typed change: a change of the fields, which the host applies with its reactions.
using EditorFormChange = std::function<void(EditorForm &)>;
using EditorEdit = std::function<void(const EditorFormChange &)>;

// Small builders the sections share, so fields look and behave alike.
namespace EditorWidgets {

// A text field whose placeholder and accessible name are its label.
QLineEdit *textField(const QString &label, const QString &objectName, const QString &placeholder = QString());
// The field's title shown above or beside it, tied to it so a screen reader names the field by it.
QLabel *fieldTitle(const QString &text, QWidget *field, const QString &objectName);
// Shows the text unless the field already holds it, so the cursor of a field being typed in stays put.
void showText(QLineEdit *field, const QString &text);
// A wrapped note in a secondary colour.
QLabel *note(const QString &text, const QString &objectName, TextStyle style = TextStyle::caption);
// Shows a moment in a date (and time) picker without sending a change back.
void showInstant(QDateTimeEdit *picker, Instant instant);
// The picked moment with the time of day the field held kept, for a picker that shows the date only.
Instant pickedInstant(const QDateTimeEdit *picker);

} // namespace EditorWidgets

} // namespace tallyvane
