/*
 * Builds and updates the small widgets that the editor sections share: labelled text fields, their
 * titles and notes, and date pickers that show and read Instant values.
 */
#include "ui/editor/EditorSection.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tallyvane::EditorWidgets {

QLineEdit *textField(const QString &label, const QString &objectName, const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    // With no placeholder, the label doubles as the placeholder; in that case, or when the two
    // match, ReaderText::describeByNameAlone is applied to the field.
    field->setPlaceholderText(placeholder.isEmpty() ? label : placeholder);
    field->setAccessibleName(label);
    if (placeholder.isEmpty() || placeholder == label)
        ReaderText::describeByNameAlone(field);
    Typography::apply(field, TextStyle::body);
    return field;
}

QLabel *fieldTitle(const QString &text, QWidget *field, const QString &objectName)
{
    auto *title = Labels::plain(text, TextStyle::caption, Palette::secondaryText(), QFont::DemiBold);
    title->setObjectName(objectName);
    // As a QLabel buddy, the field also receives focus when the title's mnemonic is used.
    title->setBuddy(field);
    return title;
}

void showText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

QLabel *note(const QString &text, const QString &objectName, TextStyle style)
{
    auto *label = Labels::plain(text, style, Palette::secondaryText());
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

void showInstant(QDateTimeEdit *picker, Instant instant)
{
    const QDateTime shown = dateTimeFromInstant(instant);
    // An instant that yields no valid QDateTime leaves the picker as it is, and an equal value is
    // skipped.
    if (!shown.isValid() || picker->dateTime() == shown)
        return;
    // Blocking the picker's signals keeps this programmatic set from reaching the handlers
    // connected to its change signals.
    const QSignalBlocker blocker(picker);
    picker->setDateTime(shown);
}

Instant pickedInstant(const QDateTimeEdit *picker)
{
    return instantFromDateTime(picker->dateTime());
}

} // namespace tallyvane::EditorWidgets
