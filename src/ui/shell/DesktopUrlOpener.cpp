/*
 * Hands each address to Qt's desktop services, ignoring their success result.
 */
#include "ui/shell/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace tallyvane {

void DesktopUrlOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace tallyvane
