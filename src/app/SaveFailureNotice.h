#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tallyvane {

class AccountStore;

// Tells the user that the store could not save: a line on standard error and a warning over a window, one warning at
// a time (a later failure while it is open updates its details). The changes stay in the app and the next save, at
// the latest the one at quit, tries them again; an account whose removal was not saved has left the list already,
// and is back at the next start should no save remove it by then. A failure in what a save the user is looking at
// watches (see WatchedSave) is told by that save itself: it gets the line only, unless other accounts were left unsaved
// too.
class SaveFailureNotice : public QObject {
    Q_OBJECT

public:
    static inline const QString kLinePrefix
        = QStringLiteral("Some changes could not be saved to the local tracker store: ");
    static inline const QString kText = QStringLiteral("Some changes could not be saved.");
    static inline const QString kInformativeText
        = QStringLiteral("They stay in Tallyvane and are tried again with the next save, at the latest when you quit.");

    // What the warning says under kText: the store's description of the failure (the accounts and the reason), then
    // what happens to what was not saved: kInformativeText for changes to accounts in the list, and for the accounts
    // in `removed`, whose removal was not saved, that they are back at the next start unless a later save removes
    // them. `changed`: changes other than removals were not saved either.
    static QString informativeText(const QString &description, const QStringList &removed = {}, bool changed = true);

    // `window` answers the window to show the warning over, or null when none is open.
    SaveFailureNotice(AccountStore &store, std::function<QWidget *()> window, QObject *parent = nullptr);

    // The warning now shown, if any.
    QMessageBox *box() const { return m_box; }

private:
    void show(const QString &description);

    const AccountStore &m_store;
    std::function<QWidget *()> m_window;
    QPointer<QMessageBox> m_box;
};

} // namespace tallyvane
