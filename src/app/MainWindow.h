#pragma once

#include "domain/Clock.h"

#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;

namespace tallyvane {

class AccountStore;
class ContentView;
class MainWindowController;
class Notifier;
class RefreshCoordinator;
class UserSettings;

// The main window: the product name as title, the content view, and the menus. It builds the window's controller
// from the store, settings, clock and notifier (and the refresh coordinator the store's windows share, when given)
// and hands it to the content view. The account commands go to this window's controller only, also when given in one
// of its sheets; other open windows do not see them.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // A window alone on its store.
    MainWindow(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, std::function<void()> openSettings, QWidget *parent = nullptr);
    // One of the store's windows, refreshing through the coordinator they share.
    MainWindow(RefreshCoordinator &sharedRefresh, AccountStore &store, UserSettings &settings,
        std::shared_ptr<const Clock> clock, std::shared_ptr<Notifier> notifier, std::function<void()> openSettings,
        QWidget *parent = nullptr);
    ~MainWindow() override;

    MainWindowController &controller() const { return *m_controller; }
    ContentView *contentView() const { return m_content; }
    // The menu command of this name ("newWindow", "addAccount", "settings", "closeWindow", "quit", "refreshUsage",
    // "deleteSelectedAccount").
    QAction *action(const QString &name) const;

    // Brings the window to the front, restored if minimised: at launch, and when a later launch asks for it.
    void activate();

    // The platform's key for settings, or Ctrl+, where it has none (a plain X11 session).
    static QKeySequence settingsShortcut();
    // What File ▸ New Window runs: the application opens another main window on the same store. Without it the
    // command is disabled.
    void setNewWindowHandler(std::function<void()> handler);

private:
    MainWindow(MainWindowController *controller, std::function<void()> openSettings, QWidget *parent);

    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut);

    MainWindowController *m_controller;
    QAction *m_newWindow;
    std::function<void()> m_newWindowHandler;
    ContentView *m_content;
};

} // namespace tallyvane
