#include "app/Application.h"

#include "app/MainWindow.h"
#include "app/StoreSetup.h"
#include "domain/AppIdentity.h"
#include "domain/SystemClock.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/KeychainStore.h"
#include "platform/LibsecretBackend.h"
#include "platform/ScopedInstallation.h"
#include "platform/UserSettings.h"
#include "providers/NetworkPool.h"
#include "store/AccountStore.h"
#include "ui/components/AppBrandMark.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace tallyvane {

void Application::installWindowIcon()
{
    QApplication::setWindowIcon(AppBrandMark::windowIcon());
}

void Application::installIdentity()
{
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    // The name is also the window's WM_CLASS on X11, and the desktop file name its app id on Wayland: that is how
    // the desktop matches the window to the installed entry and its icon.
    QApplication::setApplicationName(QString::fromLatin1(AppIdentity::kName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(AppIdentity::kName));
    QApplication::setApplicationVersion(QString::fromLatin1(AppIdentity::kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppIdentity::kId));
}

int Application::run(int argc, char **argv)
{
    QApplication app(argc, argv);
    installIdentity();

    QString failure;
    std::unique_ptr<AccountStore> store = StoreSetup::create(&failure);
    if (!store) {
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
        return 1;
    }
    // The program starts with the accounts it could read; the others are named once, here and in a message.
    const QString unreadable = StoreSetup::unreadableMessage(*store);
    if (!unreadable.isEmpty())
        std::fprintf(stderr, "%s\n", unreadable.toLocal8Bit().constData());

    Theme::install();
    installWindowIcon();
    // Installed for the application's lifetime only, so it never outlives the application object.
    const ScopedInstallation<SecretBackend> secretBackend(std::make_shared<LibsecretBackend>());
    // The window's workspace posts through this notifier; it talks D-Bus, so it is owned here, not globally.
    auto notifier = std::make_shared<FreedesktopNotifier>();
    UserSettings settings;

    // One settings window, made when first asked for and raised when asked again.
    QPointer<SettingsWindow> settingsWindow;
    auto openSettings = [&settings, &settingsWindow] {
        if (!settingsWindow) {
            settingsWindow = new SettingsWindow(settings, [](const QUrl &url) { QDesktopServices::openUrl(url); });
            settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        settingsWindow->show();
        settingsWindow->raise();
        settingsWindow->activateWindow();
    };

    // Any number of main windows on the one store, each with its own selection and detail; the application ends
    // when the last one closes.
    const auto clock = std::make_shared<SystemClock>();
    std::vector<QPointer<MainWindow>> windows;
    std::function<void()> openWindow;
    openWindow = [&] {
        auto *window = new MainWindow(*store, settings, clock, notifier, openSettings);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setNewWindowHandler([&openWindow] { openWindow(); });
        window->resize(1180, 760);
        window->activate();
        windows.emplace_back(window);
    };
    openWindow();
    if (!unreadable.isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"),
            QStringLiteral("Some accounts in the store could not be read."), QMessageBox::Ok, windows.front().data());
        box->setInformativeText(QStringLiteral("They are left in the file as they are; the other accounts are shown."));
        box->setDetailedText(store->errorText());
        box->setAccessibleName(QStringLiteral("Some accounts could not be read"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    const int code = app.exec();
    // The windows go first, so a refresh still waiting for its answer finds nothing left to write to; then its
    // request is aborted, which lets the suspended task end and free what it holds, and the network managers end
    // while the application object and Qt's network backends still exist.
    for (const QPointer<MainWindow> &window : windows)
        delete window.data();
    delete settingsWindow.data();
    NetworkPool::shutDown();
    return code;
}

} // namespace tallyvane
