#pragma once

namespace tallyvane::Theme {

// Registers the embedded fonts and sets the app's style, palette and default font. Call once after the
// QApplication exists (the app and the widget tests both do); later calls do nothing.
void install();

// Whether the embedded text and symbol fonts were registered.
bool fontsInstalled();

} // namespace tallyvane::Theme
