#include "app/MainWindow.h"

#include "app/OpenSheet.h"
#include "app/QuitPath.h"
#include "ui/components/TextFieldKeys.h"
#include "ui/shell/ContentView.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>

namespace tallyvane {

MainWindow::MainWindow(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, std::function<void()> openSettings, QWidget *parent)
    : MainWindow(new MainWindowController(store, settings, std::move(clock), std::move(notifier)),
        std::move(openSettings), parent)
{
}

MainWindow::MainWindow(RefreshCoordinator &sharedRefresh, AccountStore &store, UserSettings &settings,
    std::shared_ptr<const Clock> clock, std::shared_ptr<Notifier> notifier, std::function<void()> openSettings,
    QWidget *parent)
    : MainWindow(new MainWindowController(sharedRefresh, store, settings, std::move(clock), std::move(notifier)),
        std::move(openSettings), parent)
{
}

MainWindow::MainWindow(MainWindowController *controller, std::function<void()> openSettings, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_content(new ContentView(*m_controller))
{
    m_controller->setParent(this);
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Tallyvane"));
    setCentralWidget(m_content);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    m_newWindow = addCommand(file, QStringLiteral("newWindow"), tr("New Window"), Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    m_newWindow->setEnabled(false);
    connect(m_newWindow, &QAction::triggered, this, [this] {
        if (m_newWindowHandler)
            m_newWindowHandler();
    });
    QAction *add = addCommand(file, QStringLiteral("addAccount"), tr("Add Account"), Qt::CTRL | Qt::Key_N);
    connect(add, &QAction::triggered, m_controller, &MainWindowController::requestNewAccount);
    file->addSeparator();
    QAction *settingsAction = addCommand(file, QStringLiteral("settings"), tr("Settings…"), settingsShortcut());
    settingsAction->setMenuRole(QAction::PreferencesRole);
    connect(settingsAction, &QAction::triggered, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    file->addSeparator();
    // Closes this window only; the application ends with its last window.
    QAction *closeWindow = addCommand(file, QStringLiteral("closeWindow"), tr("Close Window"), Qt::CTRL | Qt::Key_W);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    QAction *quit = addCommand(file, QStringLiteral("quit"), tr("Quit"), QuitPath::shortcut());
    quit->setMenuRole(QAction::QuitRole);
    // The application's quit request, which its one quit path answers (saving what is pending first).
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    QAction *refresh = addCommand(view, QStringLiteral("refreshUsage"), tr("Refresh Usage"), Qt::CTRL | Qt::Key_R);
    connect(refresh, &QAction::triggered, m_controller, &MainWindowController::refreshSelection);
    QAction *remove = addCommand(
        view, QStringLiteral("deleteSelectedAccount"), tr("Delete Selected Account"), Qt::CTRL | Qt::Key_Backspace);
    connect(remove, &QAction::triggered, m_controller, &MainWindowController::requestDeleteOfSelection);
    // A sheet is modal to this window and so would swallow the window's own shortcuts; the account commands reach
    // this window (and no other) from its sheets as well.
    m_content->setSheetCommands({ add, refresh, remove });
    // Ctrl+Backspace in a text field deletes a word there rather than the selected account.
    TextFieldKeys::install(this);
}

MainWindow::~MainWindow()
{
    // The content view refers to the controller, so it goes first.
    delete m_content;
}

QAction *MainWindow::addCommand(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut)
{
    QAction *command = menu->addAction(text);
    command->setObjectName(name);
    command->setShortcut(shortcut);
    // The shortcuts work wherever the focus is inside the window, also with the menu closed.
    command->setShortcutContext(Qt::WindowShortcut);
    addAction(command);
    return command;
}

QKeySequence MainWindow::settingsShortcut()
{
    const QKeySequence platform(QKeySequence::Preferences);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : platform;
}

QAction *MainWindow::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void MainWindow::setNewWindowHandler(std::function<void()> handler)
{
    m_newWindowHandler = std::move(handler);
    m_newWindow->setEnabled(static_cast<bool>(m_newWindowHandler));
}

void MainWindow::activate()
{
    // show() alone leaves a minimised window minimised; it comes back as it was (a maximised one stays maximised).
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // A sheet open over this window (the first-run wizard, the editor, a question), and a question open over that
    // sheet, is where the user works and where keys go: it comes to the front with the window. Another window's sheet
    // stays where it is.
    QWidget *front = nullptr;
    for (QDialog *sheet = openSheetOf(*this); sheet; sheet = openSheetOf(*sheet)) {
        sheet->raise();
        front = sheet;
    }
    if (front)
        front->activateWindow();
}

} // namespace tallyvane
