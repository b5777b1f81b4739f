#pragma once

class QWidget;

namespace tallyvane {

// What assistive technology is told about widgets whose own Qt description would mislead: a card that is one of a
// choice of one would read as a check box, a disclosure would have no open or closed state, a title block or a
// plain top-level widget would read as an unnamed filler, and a row that names itself would be read again through
// its labels.
namespace AccessibleRoles {

enum class Kind {
    // A radio button: checked while the button is, and pressing it chooses it.
    choiceOfOne,
    // A button that shows or hides content below it: expandable, and expanded or collapsed (setExpanded()).
    disclosure,
    // A heading read as one element: its name and description; the labels inside are not read again.
    heading,
    // A window of its own.
    window,
    // Text read as one element, its name and description; the widgets inside are not read again.
    summary,
};

// Give it right after the widget is made, before anything names it: a reader keeps the first description it got.
void setKind(QWidget *widget, Kind kind);

// A disclosure's state, announced to a reader when it changes; a disclosure starts collapsed.
void setExpanded(QWidget *disclosure, bool expanded);

} // namespace AccessibleRoles

} // namespace tallyvane
