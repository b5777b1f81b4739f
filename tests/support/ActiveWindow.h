#pragma once

class QWidget;

namespace tallyvane::test {

// Activates `window` and waits until it is the application's active window itself. A sheet counts as active while
// its parent window is, so a test that sends keys to a sheet waits for this first. False when it did not become
// active within five seconds.
bool makeActive(QWidget *window);

} // namespace tallyvane::test
