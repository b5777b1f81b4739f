#pragma once

class QWidget;

namespace tallyvane::ExpandedState {

// Tells assistive technology that a control that shows or hides content (a disclosure, a picker's list) has just
// opened or closed; its accessible state must already say so. Qt's state change event goes to every platform, but
// Qt's bridge to the desktop's accessibility bus passes on only a few states and drops this one, so the bus also gets
// the "expanded" state change itself, on the bridge's own connection, as the bridge sends the states it does pass on.
// Call it once per change.
void announce(QWidget *widget, bool expanded);

} // namespace tallyvane::ExpandedState
