// The sidebar inside a shown main window: keys through the window's real shortcut path, the Tab order across the
// window, and rows that keep fitting the column as the divider is dragged.
#include "app/Application.h"
#include "app/MainWindow.h"

#include "platform/InMemorySecretBackend.h"
#include "platform/KeychainStore.h"
#include "platform/RecordingNotifier.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "support/FixedClock.h"
#include "ui/components/AppBrandMark.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/components/FlatTitleButton.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/SidebarModel.h"
#include "ui/shell/SidebarView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// A fixed instant for the clock given to the window, and the base for the accounts' creation
// times.
constexpr Instant kNow = 762523200.0;

// Each test gets a window of its own over a store and settings file in a temporary folder, with an
// in-memory secret backend installed for the test's length.
class MainWindowSidebarTest : public ::testing::Test {
protected:
    // The initialisers run in member order, so directory exists before the settings and store
    // paths are taken from it; installBackend hands back the previous backend, which the
    // destructor puts back.
    MainWindowSidebarTest()
        : settings(directory.filePath(QStringLiteral("settings.ini")))
        , store(AccountStore::open(directory.filePath(QStringLiteral("test.store"))))
        , previousBackend(KeychainStore::installBackend(std::make_shared<InMemorySecretBackend>()))
    {
        settings.setOnboardingCompleted(true);
    }

    ~MainWindowSidebarTest() override
    {
        // The window goes first, while the in-memory backend is still installed.
        window.reset();
        KeychainStore::installBackend(previousBackend);
    }

    std::shared_ptr<ProviderAccount> addAccount(const QString &label, AIProvider provider)
    {
        ProviderAccount::Parameters parameters;
        parameters.label = label;
        parameters.provider = provider;
        parameters.connectionMode = ConnectionMode::mock;
        parameters.sampleDataEnabled = true;
        // With n accounts already stored, the new one is created 100 - n hours before kNow: the
        // first at 100 hours, the second at 99, so later accounts are newer.
        parameters.createdAt = kNow - 3600.0 * static_cast<double>(100 - store->accounts().size());
        const auto account = ProviderAccount::create(parameters);
        store->insert(account);
        EXPECT_TRUE(store->save());
        return account;
    }

    // Twelve accounts over the four providers, some with long labels.
    void addTwelveAccounts()
    {
        for (int index = 0; index < 12; ++index) {
            // Indices cycle through the first four providers; indices 0, 3, 6 and 9 get the long
            // label.
            const AIProvider provider = allCases<AIProvider>()[static_cast<size_t>(index % 4)];
            addAccount(index % 3 ? QStringLiteral("Team %1").arg(index)
                                 : QStringLiteral("A long subscription label for the research group %1").arg(index),
                provider);
        }
    }

    void showWindow(QSize size = QSize(1180, 760))
    {
        // The settings callback only counts its calls, which the shortcut test reads.
        window = std::make_unique<MainWindow>(*store, settings, std::make_shared<FixedClock>(kNow),
            std::make_shared<RecordingNotifier>(), [this] { ++settingsOpened; });
        window->resize(size);
        // Window shortcuts and the focus checks need the window active, so this waits for it
        // before events are processed.
        window->activate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }

    SidebarView *sidebar() const { return window->findChild<SidebarView *>(QStringLiteral("sidebar")); }

    void select(const SidebarSelection &selection)
    {
        // The selection goes through the list's current index, at the model's row for it.
        sidebar()->list()->setCurrentIndex(sidebar()->model()->indexOf(selection));
        QApplication::processEvents();
    }

    ConfirmationDialog *deleteDialog() const
    {
        return window->findChild<ConfirmationDialog *>(QStringLiteral("deleteConfirmation"));
    }

    // Every visible line's count and dot lie inside the list's viewport, at its trailing edge.
    void expectRowsFitTheColumn(const char *when)
    {
        QListView *list = sidebar()->list();
        const QRect viewport = list->viewport()->rect();
        int checked = 0;
        for (int index = 0; index < sidebar()->model()->rowCount(); ++index) {
            const QModelIndex line = sidebar()->model()->index(index);
            const QRect rect = list->visualRect(line);
            // Rows scrolled wholly out of the viewport are skipped.
            if (!rect.intersects(viewport))
                continue;
            const SidebarDelegate::Layout parts = SidebarDelegate::layout(*sidebar()->model()->row(line), rect);
            for (const QRect &part : { parts.count, parts.dot }) {
                // A row without a count or dot has a null part, which is not checked.
                if (part.isNull())
                    continue;
                ++checked;
                // A part of a row cut off at the top or bottom may stick out there, but its right
                // side must still lie inside, as checked next.
                EXPECT_TRUE(viewport.contains(part) || part.bottom() > viewport.bottom() || part.top() < 0)
                    << when << ": " << line.data(SidebarModel::NameRole).toString().toStdString() << " at " << part.x()
                    << ".." << part.right() << " of " << viewport.width();
                EXPECT_LE(part.right(), viewport.right()) << when;
                // At the trailing edge means its right side is within kRowPaddingH + 1 pixels of
                // the viewport's right.
                EXPECT_GE(part.right(), viewport.right() - SidebarDelegate::kRowPaddingH - 1) << when;
            }
        }
        // More than six parts must have been checked, so a list that laid out few rows cannot pass
        // by checking almost nothing.
        EXPECT_GT(checked, 6) << when;
    }

    QTemporaryDir directory;
    UserSettings settings;
    std::unique_ptr<AccountStore> store;
    std::shared_ptr<SecretBackend> previousBackend;
    std::unique_ptr<MainWindow> window;
    int settingsOpened = 0;
};

TEST_F(MainWindowSidebarTest, CtrlBackspaceInTheSearchFieldDeletesAWordAndNoAccount)
{
    const auto account = addAccount(QStringLiteral("Work"), AIProvider::openAI);
    showWindow();
    select(SidebarSelection::ofAccount(account->id()));

    QLineEdit *search = sidebar()->searchField();
    search->setFocus(Qt::MouseFocusReason);
    // Ctrl+Backspace after "team work" removes the word "work", leaving "team "; the window's
    // delete shortcut must not take the key.
    QTest::keyClicks(search, QStringLiteral("team work"));
    QTest::keyClick(search, Qt::Key_Backspace, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(search->text(), QStringLiteral("team "));
    EXPECT_EQ(deleteDialog(), nullptr) << "the word went, not the account";
    EXPECT_EQ(store->accounts().size(), 1u);

    // With the focus on the list, the same keys ask to delete the selected account.
    sidebar()->list()->setFocus(Qt::MouseFocusReason);
    // The same key sent to the list reaches the delete command, whose confirmation is cancelled so
    // the account stays.
    QTest::keyClick(sidebar()->list(), Qt::Key_Backspace, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(deleteDialog(), nullptr);
    deleteDialog()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(store->accounts().size(), 1u);
}

TEST_F(MainWindowSidebarTest, TabCyclesSearchListAddAccountThenTheDetail)
{
    // Without accounts the detail offers its own "Add Account", so it has something to focus.
    showWindow();
    EXPECT_EQ(QApplication::focusWidget(), sidebar()->list()) << "the window starts with the focus on the lines";
    QWidget *detail = window->findChild<QWidget *>(QStringLiteral("detail"));
    ASSERT_NE(detail, nullptr);

    sidebar()->searchField()->setFocus(Qt::TabFocusReason);
    // Sends Tab to whatever has the focus and returns where the focus went next.
    const auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(), sidebar()->list());
    EXPECT_EQ(tab(), sidebar()->addButton());
    QWidget *afterAdd = tab();
    EXPECT_TRUE(detail->isAncestorOf(afterAdd)) << "Tab goes on into the detail";

    // Going on, the focus comes round to the search field again.
    bool backToSearch = false;
    // Forty Tab presses bound the loop if the focus never comes back to the search field.
    for (int step = 0; step < 40 && !backToSearch; ++step)
        backToSearch = tab() == sidebar()->searchField();
    EXPECT_TRUE(backToSearch);
}

// On an account's page Tab goes from the sidebar to the toolbar's buttons: every stop there is a button that shows
// its focus, none the blank space that pushes them to the trailing side.
TEST_F(MainWindowSidebarTest, TabFromTheSidebarReachesTheToolbarButtonsOnly)
{
    addAccount(QStringLiteral("Work"), AIProvider::anthropic);
    showWindow();
    QListView *list = sidebar()->list();
    // The click goes to the centre of the list's last row, which opens the account's page with its
    // toolbar.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
        list->visualRect(list->model()->index(list->model()->rowCount() - 1, 0)).center());
    QApplication::processEvents();
    auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("detailToolbar"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->isVisible());

    int buttonStops = 0;
    for (QWidget *child : toolbar->findChildren<QWidget *>()) {
        // Only visible widgets whose focus policy includes Tab focus are stops; each one must be a
        // tool button.
        if (!child->isVisible() || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        EXPECT_NE(qobject_cast<QToolButton *>(child), nullptr)
            << child->metaObject()->className() << " '" << child->objectName().toStdString()
            << "' takes Tab focus in the toolbar without being a button";
        ++buttonStops;
    }
    EXPECT_GE(buttonStops, 1);

    sidebar()->addButton()->setFocus(Qt::TabFocusReason);
    // From Add Account, one Tab must land on a tool button, the toolbar's first stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(qobject_cast<QToolButton *>(QApplication::focusWidget()), nullptr)
        << "after Add Account comes the first toolbar button";
}

TEST_F(MainWindowSidebarTest, CtrlFFocusesTheSearchFromAnywhereInTheWindow)
{
    addAccount(QStringLiteral("Work"), AIProvider::openAI);
    showWindow();
    sidebar()->addButton()->setFocus(Qt::TabFocusReason);
    // QKeySequence::Find is the platform's own find key, sent to the Add Account button rather
    // than the search field.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Find);
    EXPECT_EQ(QApplication::focusWidget(), sidebar()->searchField());
}

TEST_F(MainWindowSidebarTest, SettingsHasAShortcutEvenWhereThePlatformGivesNone)
{
    showWindow();
    QAction *settingsAction = window->action(QStringLiteral("settings"));
    ASSERT_NE(settingsAction, nullptr);
    const QKeySequence platform(QKeySequence::Preferences);
    // QKeySequence::Preferences is empty where the platform defines no settings key, and then
    // Ctrl+Comma is expected instead.
    const QKeySequence expected = platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : platform;
    EXPECT_EQ(settingsAction->shortcut(), expected);
    EXPECT_EQ(MainWindow::settingsShortcut(), expected);
    // Sent to the window, the sequence must call the settings callback exactly once.
    QTest::keySequence(window.get(), expected);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MainWindowSidebarTest, RowsFitTheColumnWhenTheDividerIsDraggedNarrower)
{
    addTwelveAccounts();
    showWindow();
    expectRowsFitTheColumn("at the start");

    auto *splitter = window->findChild<QSplitter *>(QStringLiteral("splitView"));
    ASSERT_NE(splitter, nullptr);
    // A QSplitter's handle 0 is always hidden; handle 1 is the divider between the sidebar and the
    // content.
    QWidget *handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    // The target is a whole sidebar width to the left, farther than the column may shrink, so the
    // drag ends at the minimum.
    const QPoint to = from - QPoint(sidebar()->width(), 0);
    // Press, moves and release are sent straight to the handle, so the drag runs through the
    // splitter's own mouse handling with no real pointer; the moves carry the left button as held.
    QMouseEvent press(
        QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    for (int step = 1; step <= 4; ++step) {
        // Four even steps: with the handle's centre at x 2 and a sidebar 260 wide, the moves land
        // at -63, -128, -193 and -258.
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QMouseEvent release(
        QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    QApplication::processEvents();

    EXPECT_EQ(sidebar()->width(), ContentView::kSidebarMinimumWidth) << "dragged to the narrowest the column gets";
    expectRowsFitTheColumn("after the drag");
}

TEST_F(MainWindowSidebarTest, RowsFitTheColumnAtTheWindowsMinimumSize)
{
    addTwelveAccounts();
    showWindow(QSize(ContentView::kMinimumWidth, ContentView::kMinimumHeight));
    // Resized again to the window's own minimum size, which may be larger than the content view's
    // minimum it was shown at.
    window->resize(window->minimumSize());
    QApplication::processEvents();
    // The visible scroll bar narrows the viewport, which the rows must still fit.
    EXPECT_TRUE(sidebar()->list()->verticalScrollBar()->isVisible()) << "twelve accounts need a scroll bar here";
    expectRowsFitTheColumn("at the minimum size");
}

TEST_F(MainWindowSidebarTest, EveryWindowCarriesTheAppIcon)
{
    Application::installWindowIcon();
    const std::optional<QImage> appIcon = AppBrandMark::appIcon();
    ASSERT_TRUE(appIcon.has_value()) << "the app ships its icon";
    // The installed icon is the app's own drawing, not Qt's.
    const QImage installed = QApplication::windowIcon().pixmap(QSize(64, 64)).toImage();
    const QImage drawn = appIcon->scaled(installed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const QPoint at : { QPoint(32, 32), QPoint(16, 32), QPoint(32, 12) }) {
        const QColor a = installed.pixelColor(at);
        const QColor b = drawn.pixelColor(at);
        // The red, green and blue differences together may be at most 24, leaving room for
        // differences in scaling.
        EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 24);
    }
    const auto carriesAppIcon = [](const QWidget *shown) {
        // A matching cache key means the widget carries a copy of the application icon, not an
        // icon that only looks the same.
        return !shown->windowIcon().isNull() && shown->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey();
    };

    showWindow();
    EXPECT_TRUE(carriesAppIcon(window.get())) << "main window";
    // Built here on its own, with a link opener that does nothing.
    SettingsWindow settingsWindow(settings, [](const QUrl &) {});
    EXPECT_TRUE(carriesAppIcon(&settingsWindow)) << "settings window";
    ConfirmationDialog *dialog = ConfirmationDialog::open(
        window.get(), ConfirmationDialog::deleteAccount(), QStringLiteral("iconCheck"), [](bool) {});
    EXPECT_TRUE(carriesAppIcon(dialog)) << "dialog";
    dialog->reject();
    // The application icon is cleared so later tests start without it.
    QApplication::setWindowIcon(QIcon());
}

} // namespace
} // namespace tallyvane
