#pragma once

#include "domain/Clock.h"
#include "workspace/RefreshCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tallyvane {

class AccountStore;
class MainWindow;
class Notifier;
class SettingsWindow;
class UserSettings;

// The app's windows: any number of main windows on the one store, each with its own selection and detail but all
// refreshing through the store's one refresh coordinator (one automatic refresh, one notice per urgent episode), and
// the one settings window, made when first asked for and raised when asked again. Each opens whole on its screen: a new
// main window a step off the one it was opened from, the settings window over the main window that asked for it.
class AppWindows : public QObject {
    Q_OBJECT

public:
    static constexpr int kWidth = 1180;
    static constexpr int kHeight = 760;

    AppWindows(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, std::function<void(const QUrl &)> openUrl, QObject *parent = nullptr);
    // The main windows go first, then the settings window.
    ~AppWindows() override;

    // Shows another main window, placed from the opener when there is one, and brings it to the front.
    MainWindow *openWindow(const QWidget *opener = nullptr);
    // What a later launch asks for: brings the frontmost main window to the front, or opens one when none is open
    // (only the settings window, say). Answers the window shown.
    MainWindow *showWindow();
    // Shows the settings window; made now, it opens over the given window.
    SettingsWindow *openSettings(const QWidget *over);

    // The main windows still open, oldest first.
    std::vector<MainWindow *> windows() const;
    // The main window last active, else the newest one; null when none is open.
    MainWindow *frontmost() const;
    SettingsWindow *settingsWindow() const;

private:
    AccountStore &m_store;
    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Notifier> m_notifier;
    std::function<void(const QUrl &)> m_openUrl;
    // The store's one refresh coordinator, which every main window uses; it outlives them.
    RefreshCoordinator m_refresh;
    std::vector<QPointer<MainWindow>> m_windows;
    QPointer<MainWindow> m_lastActive;
    QPointer<SettingsWindow> m_settingsWindow;
};

} // namespace tallyvane
