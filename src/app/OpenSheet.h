#pragma once

class QDialog;
class QWidget;

namespace tallyvane {

// The sheet, question or warning open over `window` that blocks it: a shown modal dialog whose parent is in that
// window (the newest, should there be several); null when there is none. A question open over a sheet is the
// sheet's, so it is found by asking again for the sheet.
QDialog *openSheetOf(const QWidget &window);

} // namespace tallyvane
