#include "app/Application.h"

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/StoreSetup.h"
#include "domain/SystemClock.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/KeychainStore.h"
#include "platform/LibsecretBackend.h"
#include "platform/ScopedInstallation.h"
#include "platform/UserSettings.h"
#include "providers/NetworkPool.h"
#include "store/AccountStore.h"
#include "ui/components/AppBrandMark.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace tallyvane {

void Application::installWindowIcon()
{
    QApplication::setWindowIcon(AppBrandMark::windowIcon());
}

int Application::run(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    QApplication::setApplicationName(QStringLiteral("Tallyvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tallyvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tallyvane"));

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

    // Any number of main windows on the one store, and the settings window; the application ends when the last of
    // them closes.
    auto windows = std::make_unique<AppWindows>(*store, settings, std::make_shared<SystemClock>(), notifier,
        [](const QUrl &url) { QDesktopServices::openUrl(url); });
    MainWindow *first = windows->openWindow();
    if (!unreadable.isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"),
            QStringLiteral("Some accounts in the store could not be read."), QMessageBox::Ok, first);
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
    windows.reset();
    NetworkPool::shutDown();
    return code;
}

} // namespace tallyvane
