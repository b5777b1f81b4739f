#pragma once

namespace tallyvane::AccessiblePopups {

// Makes each open pop-up menu that hangs from no menu bar or menu (a context menu) one of the application's parts for
// assistive technology. Such a menu names the application as its parent, but Qt leaves every pop-up out of the
// application's parts, so a reader walking the windows would never find it while it is open. Call once the
// QApplication exists; later calls do nothing.
void install();

} // namespace tallyvane::AccessiblePopups
