/*
 * Finds the modal dialog that blocks a window by scanning that window's descendant dialogs.
 */
#include "app/OpenSheet.h"

#include <QDialog>
#include <QWidget>

namespace tallyvane {

QDialog *openSheetOf(const QWidget &window)
{
    QDialog *open = nullptr;
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        // A dialog parented inside another top-level window, such as a question over a sheet,
        // belongs to that window; with several matches the last one in findChildren's order is
        // kept.
        if (dialog->isVisible() && dialog->isWindow() && dialog->windowModality() != Qt::NonModal
            && dialog->parentWidget() && dialog->parentWidget()->window() == &window)
            open = dialog;
    }
    return open;
}

} // namespace tallyvane
