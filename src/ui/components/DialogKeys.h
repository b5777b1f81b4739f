#pragma once

class QDialog;
class QWidget;

namespace tallyvane {

// Keyboard conventions of the app's sheets.
namespace DialogKeys {

// Return runs the sheet's default button wherever the focus is (a multi-line text field keeps it for its own line
// breaks); Space still presses the focused button. Qt would otherwise let whichever button last had the focus
// answer Return, so a click on Back made Return go back again.
void keepReturnForDefault(QDialog &dialog);

// Tells a screen reader about a message that just appeared (an error that stopped an action). Platforms that
// read alerts get one; the Linux bridge ignores alerts, so hosts also move the focus or describe the field.
void announce(QWidget *message);

} // namespace DialogKeys

} // namespace tallyvane
