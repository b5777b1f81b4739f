#pragma once

class QDialog;
class QWidget;

namespace tallyvane {

// Keyboard conventions of the app's sheets.
namespace DialogKeys {

// Return presses the focused push button or tool button (Cancel, Back, a section's disclosure), as Qt's and GTK's
// dialogs do; from anywhere else (a text field, a picker, a check box, a tile) it runs the sheet's default button. A
// multi-line text field keeps it for its own line breaks, and Space presses the focused button as ever. Qt's own
// auto-default buttons would press the focused one too, but they also make the last of them that had the focus the
// sheet's default, so Return in a field after Back went back again: here the default stays the one the sheet set.
void returnPressesFocusedButton(QDialog &dialog);

// Tells a screen reader about a message that just appeared (an error that stopped an action). Platforms that
// read alerts get one; the Linux bridge ignores alerts, so hosts also move the focus or describe the field.
void announce(QWidget *message);

} // namespace DialogKeys

} // namespace tallyvane
