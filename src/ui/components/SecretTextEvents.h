#pragma once

namespace tallyvane::SecretTextEvents {

// Keeps the text of every masked field (a line edit in any echo mode but Normal) off the accessibility bus. Qt 6.4's
// stock password field reads masked when asked (its name, value and text), yet every change to it tells assistive
// technology the characters themselves: each typed character, a pasted or replaced text whole, and the whole text
// again when the field is cleared. Qt's bridge passes these on as "object:text-changed" signals to every client of the
// desktop's accessibility bus (a screen reader, which may speak or log them; any program listening), and a field here
// holds an organization admin key. So the app rewrites each such change before the bridge sees it: the inserted or
// removed text becomes the field's mask character, one per character, so a reader can still say that something was
// typed; a field that shows nothing tells no text at all. Every other event goes on unchanged. Qt hands the guard
// every event while assistive technology is active, which is also the only time its bridge sends any.
//
// Puts the guard in front of whatever receives the app's accessibility events at the time of the call (the
// platform's bridge, or a handler installed earlier); calling it again while it is in front changes nothing. Call it
// once the QApplication exists.
void install();

} // namespace tallyvane::SecretTextEvents
