#include "app/Application.h"

#include "app/AppWindows.h"
#include "app/BlockedWindowClose.h"
#include "app/CoreDumps.h"
#include "app/MainWindow.h"
#include "app/QuitPath.h"
#include "app/SaveFailureNotice.h"
#include "app/SingleInstance.h"
#include "app/StoreRefusal.h"
#include "app/StoreSetup.h"
#include "app/TerminationSignals.h"
#include "domain/AppIdentity.h"
#include "domain/DisplayFormatters.h"
#include "domain/FormatLocale.h"
#include "domain/SystemClock.h"
#include "platform/FreedesktopNotifier.h"
#include "platform/KeychainStore.h"
#include "platform/LibsecretBackend.h"
#include "platform/ScopedInstallation.h"
#include "platform/UserSettings.h"
#include "providers/NetworkPool.h"
#include "store/AccountStore.h"
#include "store/StoreCopy.h"
#include "store/StorePath.h"
#include "ui/components/AccessiblePopups.h"
#include "ui/components/AppBrandMark.h"
#include "ui/components/ContextMenuKeys.h"
#include "ui/components/SecretTextEvents.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace tallyvane {

namespace {

// Runs a task once `window` has drawn its first frame (after the first paint of any of its widgets), or after
// kLatestMs should it not be drawn by then; the task runs once.
class AfterFirstFrame : public QObject {
public:
    static constexpr int kLatestMs = 1000;

    AfterFirstFrame(QWidget *window, std::function<void()> task)
        : QObject(QCoreApplication::instance())
        , m_window(window)
        , m_task(std::move(task))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, &AfterFirstFrame::run);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            // Queued behind the paint, so the frame is out first.
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstFrame::run);
        }
        return false;
    }

private:
    void run()
    {
        if (!m_task)
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        std::exchange(m_task, {})();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_task;
};

// A warning about the store, shown once over the first window.
void warnAboutStore(QWidget *over, const QString &text, const QString &informative, const QString &details,
    const QString &accessibleName)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"), text, QMessageBox::Ok, over);
    box->setInformativeText(informative);
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->setAccessibleName(accessibleName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Shows `box` until it is closed: a later launch on the store, held meanwhile, brings it forward, and a logout or
// Ctrl+C closes it.
void showRefusal(SingleInstance &instance, QMessageBox &box)
{
    instance.setShowHandler([&box] {
        // show() alone leaves a minimised window minimised.
        box.setWindowState(box.windowState() & ~Qt::WindowMinimized);
        box.show();
        box.raise();
        box.activateWindow();
        return true;
    });
    const TerminationSignals termination([&box] { box.reject(); });
    box.exec();
    instance.setShowHandler({});
}

// Ends a start-up whose store cannot be opened: prints `sentence`, and on a real display shows it until the window is
// closed. A store the first look found damaged (`damaged`) may be opened past its damage from that window instead:
// answers it then, else null (the program ends with status 1).
std::unique_ptr<AccountStore> endRefused(
    SingleInstance &instance, const QString &sentence, const StorePath *damaged = nullptr)
{
    std::fprintf(stderr, "%s\n", sentence.toLocal8Bit().constData());
    if (!StoreRefusal::showsWindow(QGuiApplication::platformName()))
        return nullptr;
    Theme::install();
    Application::installWindowIcon();
    if (!damaged) {
        showRefusal(instance, *StoreRefusal::window(sentence));
        return nullptr;
    }
    std::unique_ptr<AccountStore> opened;
    const auto openPastDamage = [damaged](const QString &copy) {
        StoreSetup::PastDamage past = StoreSetup::openPastDamage(*damaged, copy);
        if (!past.copy.isEmpty()) {
            std::fprintf(stderr, "%s\n",
                QStringLiteral("The store\u2019s files were copied as they were to \u201C%1\u201D.")
                    .arg(past.copy)
                    .toLocal8Bit()
                    .constData());
        }
        if (!past.failureMessage.isEmpty())
            std::fprintf(stderr, "%s\n", past.failureMessage.toLocal8Bit().constData());
        return past;
    };
    const std::unique_ptr<QMessageBox> box = StoreRefusal::damagedWindow(
        sentence, StoreCopy::nameFor(*damaged, QDateTime::currentDateTime()), openPastDamage, opened);
    showRefusal(instance, *box);
    return opened;
}

} // namespace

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
    // Before any key is read. Should it fail, the app runs as any other program would.
    static_cast<void>(CoreDumps::forbid());
    QApplication app(argc, argv);
    // Numbers and dates follow the desktop's format settings, which may differ from its messages language.
    FormatLocale::useEnvironment();
    // ICU reads its locale, zone and collation data on first use, which the first window would wait for: read it on
    // a spare core meanwhile. Joined when run() returns.
    const std::jthread localeData([now = SystemClock().now()] {
        DisplayFormatters::readLocaleData(now);
        for (const QLocale &locale : { QLocale(), QLocale(QLocale::English) })
            QCollator(locale).compare(QStringLiteral("a"), QStringLiteral("b"));
    });
    installIdentity();
    // One running copy per store: a later launch on it shows the running copy's window and ends. Until the store is
    // held there is nothing to save, so Ctrl+C or a logout while a launch waits for the running copy takes the
    // signal's own action at once. From the moment it is held, a session's logout or Ctrl+C during start-up waits for
    // the event loop and then quits as any other time, saving what is pending.
    // The path is resolved here once: the lock, the socket and every file of the store are named from it.
    const StorePath storePath(AccountStore::defaultPath());
    SingleInstance instance(storePath);
    switch (instance.claim(SingleInstance::Signals::caughtOnceHeld)) {
    case SingleInstance::Claim::held:
        break;
    case SingleInstance::Claim::shown:
        return 0;
    case SingleInstance::Claim::unreachable:
        // The store is not refused: its running copy is busy, or ending, and its own window is the one to look at.
        std::fprintf(stderr, "%s\n", instance.inUseMessage().toLocal8Bit().constData());
        return 1;
    case SingleInstance::Claim::refused:
        endRefused(instance, instance.refusalMessage());
        return 1;
    }

    // Qt lists the system's fonts once, before the first text is measured, and fontconfig reads its configuration
    // for that: about as long as the store takes to load. Both are the same for every thread (and Qt guards its font
    // database), so they are done on a spare core meanwhile; the app's own fonts are registered here after that, on
    // this thread, so the text this thread draws finds them.
    std::jthread fontList([] { QFontDatabase::families(); });
    QString failure;
    bool damaged = false;
    std::unique_ptr<AccountStore> store = StoreSetup::create(storePath, &failure, &damaged);
    if (!store) {
        // As below: the app's own fonts, which the refusal's window registers, after the system's.
        fontList.join();
        // Opened past its damage, at the user's word, it runs as any other.
        store = endRefused(instance, failure, damaged ? &storePath : nullptr);
        if (!store)
            return 1;
    }
    // The program starts with the accounts it could read; the others are named once, here and in a message.
    const QString unreadable = StoreSetup::unreadableMessage(*store);
    if (!unreadable.isEmpty())
        std::fprintf(stderr, "%s\n", unreadable.toLocal8Bit().constData());
    // A store that opens but cannot be written (a read-only file, say) is said once, before anything is lost to it.
    const QString unwritable = StoreSetup::unwritableDetails(*store);
    if (!unwritable.isEmpty())
        std::fprintf(stderr, "%s\n", (StoreSetup::kUnwritableText + u' ' + unwritable).toLocal8Bit().constData());

    // Installed for the application's lifetime only, so it never outlives the application object.
    const ScopedInstallation<SecretBackend> secretBackend(std::make_shared<LibsecretBackend>());
    // The window's workspace posts through this notifier; it talks D-Bus, so it is owned here, not globally.
    auto notifier = std::make_shared<FreedesktopNotifier>();
    UserSettings settings;
    if (fontList.joinable())
        fontList.join();
    Theme::install();
    AccessiblePopups::install();
    ContextMenuKeys::install();
    SecretTextEvents::install();

    // Any number of main windows on the one store, and the settings window; the application ends when the last of
    // them closes.
    auto windows = std::make_unique<AppWindows>(*store, settings, std::make_shared<SystemClock>(), notifier,
        [](const QUrl &url) { QDesktopServices::openUrl(url); });
    MainWindow *first = windows->openWindow();
    instance.setShowHandler([&windows] { return windows && windows->showWindow(); });
    // The window's icon is the desktop's to draw, not the window's first frame: it is decoded once that frame is out.
    new AfterFirstFrame(first, &Application::installWindowIcon);
    // A save that fails is shown over the frontmost main window, the one a later launch brings forward; once the event
    // loop has ended (the windows' last saves) it is only printed.
    bool running = true;
    const auto frontWindow
        = [&windows, &running]() -> QWidget * { return running && windows ? windows->frontmost() : nullptr; };
    const SaveFailureNotice saveFailures(*store, frontWindow);
    // Quit, the last window closed, and a session's logout, Ctrl+C or a closed terminal: all save what is pending
    // before the event loop ends.
    QuitPath quitPath(*store, frontWindow, [] { QCoreApplication::exit(0); });
    const TerminationSignals termination([&quitPath] { quitPath.quitFromSignal(); });
    // The close button of a window under a sheet (the first-run wizard's included) closes it all the same.
    const BlockedWindowClose blockedWindowClose;
    if (!unreadable.isEmpty()) {
        warnAboutStore(first, QStringLiteral("Some accounts in the store could not be read."),
            QStringLiteral("They are left in the file as they are; the other accounts are shown."), store->errorText(),
            QStringLiteral("Some accounts could not be read"));
    }
    if (!unwritable.isEmpty()) {
        warnAboutStore(first, StoreSetup::kUnwritableText, unwritable, QString(), StoreSetup::kUnwritableText);
    }
    const int code = app.exec();
    running = false;
    // The windows go first, so a refresh still waiting for its answer finds nothing left to write to; then its
    // request is aborted, which lets the suspended task end and free what it holds, and the network managers end
    // while the application object and Qt's network backends still exist.
    windows.reset();
    NetworkPool::shutDown();
    return code;
}

} // namespace tallyvane
