#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "ui/shell/SettingsWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace tallyvane {

namespace {

// The free area of the screen the window is on (or the primary screen's).
QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

AppWindows::AppWindows(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, std::function<void(const QUrl &)> openUrl, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_notifier(std::move(notifier))
    , m_openUrl(std::move(openUrl))
    , m_refresh(store, settings, m_clock, m_notifier)
{
    // Which main window is in front when the app is not: the one the user was last in.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        for (const QPointer<MainWindow> &window : m_windows) {
            if (focus && window && window->windowHandle() == focus)
                m_lastActive = window;
        }
    });
}

AppWindows::~AppWindows()
{
    // A refresh still waiting for its answer then finds no window left to write to.
    for (const QPointer<MainWindow> &window : m_windows)
        delete window.data();
    delete m_settingsWindow.data();
}

MainWindow *AppWindows::openWindow(const QWidget *opener)
{
    // The settings command names its own window, so the settings open over the window they were asked from.
    auto self = std::make_shared<QPointer<MainWindow>>();
    auto *window
        = new MainWindow(m_refresh, m_store, m_settings, m_clock, m_notifier, [this, self] { openSettings(*self); });
    *self = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setNewWindowHandler([this, self] { openWindow(*self); });
    const QRect area = availableArea(opener);
    if (opener && area.isValid()) {
        // Before it is shown a window has no frame yet; it will get the same one as its opener.
        const QMargins margins = WindowPlacement::frameMargins(*opener);
        window->resize(WindowPlacement::fitted(QSize(kWidth, kHeight), margins, area, window->minimumSizeHint()));
        const QSize frame = window->size().grownBy(margins);
        window->move(WindowPlacement::cascaded(opener->frameGeometry(), frame, area));
    } else {
        window->resize(kWidth, kHeight);
    }
    window->activate();
    m_windows.emplace_back(window);
    return window;
}

MainWindow *AppWindows::showWindow()
{
    if (MainWindow *front = frontmost()) {
        front->activate();
        return front;
    }
    // With every main window closed the app runs on while the settings window is open; a launch asks for a window.
    return openWindow();
}

SettingsWindow *AppWindows::openSettings(const QWidget *over)
{
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_settings, m_openUrl);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        const QRect area = availableArea(over);
        if (over && area.isValid()) {
            m_settingsWindow->adjustSize();
            const QSize frame = m_settingsWindow->size().grownBy(WindowPlacement::frameMargins(*over));
            m_settingsWindow->move(WindowPlacement::centredOver(over->frameGeometry(), frame, area));
        }
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    return m_settingsWindow;
}

SettingsWindow *AppWindows::settingsWindow() const
{
    return m_settingsWindow;
}

MainWindow *AppWindows::frontmost() const
{
    if (m_lastActive)
        return m_lastActive;
    const std::vector<MainWindow *> open = windows();
    return open.empty() ? nullptr : open.back();
}

std::vector<MainWindow *> AppWindows::windows() const
{
    std::vector<MainWindow *> open;
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window)
            open.push_back(window);
    }
    return open;
}

} // namespace tallyvane
