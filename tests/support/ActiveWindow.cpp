/*
 * Activates a widget's window, then processes events until the application reports it active.
 */
#include "support/ActiveWindow.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tallyvane::test {

bool makeActive(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

} // namespace tallyvane::test
