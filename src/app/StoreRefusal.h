#pragma once

#include <QString>

#include <memory>

class QMessageBox;

namespace tallyvane {

// A store that cannot be opened at start-up ends the program with its sentence. On a real display the sentence is
// shown in a window as well: a launch from the desktop has no terminal, and would otherwise just not appear. On the
// offscreen and minimal platforms (tests, headless runs) nobody could close a window, so the program ends at once.
class StoreRefusal {
public:
    StoreRefusal() = delete;

    // Under the sentence: nothing was done to the store.
    static inline const QString kKeptText = QStringLiteral("The store\u2019s files are left as they are.");
    static inline const QString kAccessibleName = QStringLiteral("Tallyvane cannot open its store");

    // Whether a refusal is shown in a window on the Qt platform `platformName`.
    static bool showsWindow(const QString &platformName);

    // The window that shows `sentence`. Its one button, Close, ends it, as do Return, Escape and the window's own
    // close button.
    static std::unique_ptr<QMessageBox> window(const QString &sentence);
};

} // namespace tallyvane
