#pragma once

#include <QKeySequence>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace tallyvane {

class AccountStore;

// The one way the app ends. The Quit command (the application's quit request), its key pressed in any window of the
// app whatever sheet, question or warning is up, the last window closing, and the termination signals all come here.
// Every pending change of the store is saved first. When that fails the user is asked, in one box that names the
// accounts whose changes could not be kept, to quit anyway or stay; a signal does not ask: it quits anyway and prints
// the same sentence on standard error.
//
// Watches the whole application from its construction (an event filter on it); main thread only.
class QuitPath : public QObject {
    Q_OBJECT

public:
    static inline const QString kInformativeText
        = QStringLiteral("If you quit now, these changes are lost. If you stay, they are kept in Tallyvane and tried "
                         "again with the next save.");
    static inline const QString kQuitAnyway = QStringLiteral("Quit Anyway");
    static inline const QString kStay = QStringLiteral("Stay");

    // `window` answers the main window to ask over when no window of the app is active, or null when none is open;
    // `end` ends the application (leaves its event loop).
    QuitPath(
        AccountStore &store, std::function<QWidget *()> window, std::function<void()> end, QObject *parent = nullptr);
    ~QuitPath() override;

    // Quit as the user asks for it: saves, then ends; when the save fails it asks first, over `from`'s window (or
    // the active one). Asked again while the question is open, it only brings the question forward.
    void quit(QWidget *from = nullptr);
    // Quit on a termination signal: saves, prints what could not be kept, and ends.
    void quitFromSignal();

    // The question now open, if any.
    QMessageBox *box() const { return m_box; }

    // The platform's key for Quit, or Ctrl+Q where it has none.
    static QKeySequence shortcut();

    // The sentence that names the accounts whose changes, and those whose removal, could not be saved, with the
    // store's reason when it gave one.
    static QString unsavedSentence(
        const QStringList &changed, const QStringList &removed = {}, const QString &reason = QString());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Saves every pending change; answers nothing when all are on disk, otherwise the sentence to tell, with the
    // store's own description of the failure in `details`.
    std::optional<QString> save(QString *details = nullptr);
    void ask(const QString &sentence, const QString &details, QWidget *from);
    void end();

    AccountStore &m_store;
    std::function<QWidget *()> m_window;
    std::function<void()> m_end;
    QPointer<QMessageBox> m_box;
    bool m_ended = false;
};

} // namespace tallyvane
