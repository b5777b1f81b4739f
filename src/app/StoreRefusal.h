#pragma once

#include "app/StoreSetup.h"

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

namespace tallyvane {

class AccountStore;

// A store that cannot be opened at start-up ends the program with its sentence. On a real display the sentence is
// shown in a window as well: a launch from the desktop has no terminal, and would otherwise just not appear. On the
// offscreen and minimal platforms (tests, headless runs) nobody could close a window, so the program ends at once.
//
// A store refused for damage is no dead end: its window offers to open it at its last intact save, as SQLite opens
// it, once a copy of its files as they are is kept beside it.
class StoreRefusal {
public:
    StoreRefusal() = delete;

    // Under the sentence: nothing was done to the store.
    static inline const QString kKeptText = QStringLiteral("The store\u2019s files are left as they are.");
    static inline const QString kAccessibleName = QStringLiteral("Tallyvane cannot open its store");
    // The action that opens a damaged store past its damage.
    static inline const QString kOpenPastDamageText = QStringLiteral("Open Last Intact Save");

    // Whether a refusal is shown in a window on the Qt platform `platformName`.
    static bool showsWindow(const QString &platformName);

    // The window that shows `sentence`. Its one button, Close, ends it, as do Return, Escape and the window's own
    // close button.
    static std::unique_ptr<QMessageBox> window(const QString &sentence);

    // Keeps a copy of the damaged store's files at the path given (or the first free one after it) and opens the
    // store past its damage (StoreSetup::openPastDamage).
    using OpenPastDamage = std::function<StoreSetup::PastDamage(const QString &copy)>;

    // The window for a store that the first look found damaged: as `window`, and besides Close (still the default and
    // the escape) kOpenPastDamageText, which says where the copy of the store's files is to be kept and runs
    // `openPastDamage`. Once the store is open, the window closes with it in `opened`. When the copy cannot be made,
    // the window says so and stays, and nothing is opened; when the store cannot be opened all the same, it says that
    // and where the copy is, with Close alone.
    static std::unique_ptr<QMessageBox> damagedWindow(const QString &sentence, const QString &copy,
        OpenPastDamage openPastDamage, std::unique_ptr<AccountStore> &opened);

    // Under the sentence of a damaged store: what kOpenPastDamageText does, and where the copy goes.
    static QString openPastDamageText(const QString &copy);
    // Under it instead when the copy could not be made, with the system's reason.
    static QString copyFailedText(const QString &copy, const QString &reason);
    // Under the sentence that says why the store could not be opened past its damage after all.
    static QString copyKeptText(const QString &copy);
};

} // namespace tallyvane
