#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace tallyvane {

// The main window's two questions before something is removed: a title, a message, a destructive button and
// "Cancel". The dialog is window-modal and does not block; it reports once when it closes and deletes itself.
class ConfirmationDialog {
public:
    struct Texts {
        QString title;
        QString message;
        QString confirmTitle;
    };

    ConfirmationDialog() = delete;

    static Texts deleteAccount();
    static Texts clearSampleData();

    // `onClosed` receives true only for the destructive button; Cancel, Escape and closing the window give false.
    static QMessageBox *open(
        QWidget *parent, const Texts &texts, const QString &objectName, std::function<void(bool confirmed)> onClosed);
};

} // namespace tallyvane
