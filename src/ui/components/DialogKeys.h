#pragma once

class QDialog;
class QPushButton;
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

// Makes `button` the sheet's default, the one Return presses from a field, for a sheet set up as above. While another
// command button has the focus that button alone keeps the default's look (and is told to a reader as the default),
// and `button` takes it once the focus moves on; a sheet that sets its default again on each update (after a check
// ends, after a paste) so never shows two.
void setDefault(QDialog &dialog, QPushButton *button);

// Tells a screen reader about a message that just appeared (an error that stopped an action). Platforms that
// read alerts get one; the Linux bridge ignores alerts, so hosts also move the focus or describe the field.
void announce(QWidget *message);

} // namespace DialogKeys

} // namespace tallyvane
