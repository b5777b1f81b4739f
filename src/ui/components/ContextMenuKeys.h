#pragma once

namespace tallyvane::ContextMenuKeys {

// Makes Shift+F10 ask the focused widget for its context menu as the Menu key does, everywhere in the app: a text
// field's own menu and a sidebar row's alike, on keyboards that have no Menu key. A menu opened by either key opens
// with its first item focused, as a menu bar's menu does; one opened by the mouse opens with none. Call once the
// QApplication exists; later calls do nothing.
void install();

} // namespace tallyvane::ContextMenuKeys
