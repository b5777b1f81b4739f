#pragma once

class QWidget;

namespace tallyvane {

// Where the keyboard focus may rest: only on a control the user can see. Qt lets a hidden widget take the focus (a
// page shown again gives it back to the widget it last had, shown or not), and moves the focus of a section being
// hidden to whatever follows in the Tab order.
namespace ShownFocus {

// Shown within `scope` (which itself may not be on screen yet), enabled, and of some size once on screen.
bool canHold(const QWidget *widget, const QWidget *scope);

// The first Tab stop inside `scope` that can hold the focus, or null.
QWidget *first(QWidget *scope);

// Called before `section` is hidden: a focus inside it moves to `control`, the control that hid it.
void handOver(QWidget *section, QWidget *control);

} // namespace ShownFocus

} // namespace tallyvane
