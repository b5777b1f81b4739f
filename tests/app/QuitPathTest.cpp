// The app's one quit path over real main windows, sheets and a real store file.
#include "app/QuitPath.h"

#include "app/AppWindows.h"
#include "app/BlockedWindowClose.h"
#include "app/MainWindow.h"
#include "app/OpenSheet.h"
#include "app/SaveFailureNotice.h"
#include "support/ActiveWindow.h"
#include "support/AppFixture.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/shell/ContentView.h"
#include "workspace/MainWindowController.h"
#include "workspace/onboarding/OnboardingDraftStore.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace tallyvane {
namespace {

class QuitPathTest : public test::AppFixture {
protected:
    static void settle()
    {
        // Deferred deletes go first, so message boxes closed earlier are destroyed and their box()
        // pointers are null before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    MainWindow *openWindow()
    {
        MainWindow *window = windows.openWindow();
        // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
        return window;
    }

    // Runs the application's event loop with `step` as its first task, as the program does, until the quit path
    // ends it; answers its exit code (99: not ended within ten seconds).
    int runEventLoop(const std::function<void()> &step)
    {
        // Queued with a zero timeout, the step runs only once exec() has started, so the quit path
        // meets a running event loop.
        QTimer::singleShot(0, qApp, step);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // The watchdog's 99 tells a hang apart from the quit path's 0 and from any other code a
        // step chooses.
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);
        return QApplication::exec();
    }

    // The modal window now in front and the widget in it that has the focus (or the window itself).
    static QWidget *focusIn(QWidget *modal)
    {
        EXPECT_TRUE(test::makeActive(modal));
        QWidget *focus = QApplication::focusWidget();
        // When the focus is elsewhere or nowhere, the modal itself takes the key press, so it
        // still goes to the window in front.
        return focus && focus->window() == modal ? focus : modal;
    }

    // Ends once; a test that ends the app again makes another.
    void makeQuitPath()
    {
        // The old quit path is destroyed before its replacement is built, and `ended` starts
        // counting from zero for the new one.
        quitPath.reset();
        ended = 0;
        // The end callback counts and exits with 0, so a run that the quit path ends makes
        // runEventLoop answer 0.
        quitPath = std::make_unique<QuitPath>(
            *m_store, [this] { return windows.frontmost(); },
            [this] {
                ++ended;
                QCoreApplication::exit(0);
            });
    }

    // Declared before `notice` and `quitPath`, which both ask it for the frontmost window. Members
    // are built in this order and destroyed in reverse, so it outlives them.
    AppWindows windows { *m_store, *m_settings, m_clock, m_notifier, [](const QUrl &) {} };
    SaveFailureNotice notice { *m_store, [this] { return windows.frontmost(); } };
    int ended = 0;
    std::unique_ptr<QuitPath> quitPath;

    void SetUp() override { makeQuitPath(); }
};

TEST_F(QuitPathTest, QuitSavesWhatFailedSavesLeftPending)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    const auto team = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Team")));
    MainWindow *window = openWindow();

    failSaves(true);
    // A refresh's outcome, and a deletion saved through the account actions: both saves fail.
    work->setSyncMessage(QStringLiteral("Refresh completed"));
    // The sync message fails to save, and the deletion's save fails too, which leaves both pending
    // for the quit.
    EXPECT_FALSE(m_store->save());
    EXPECT_TRUE(window->controller().actions().deleteAccount(team->id()));
    EXPECT_TRUE(m_store->hasChanges());
    // The failure notice may be open; it is closed so it does not stand in front when the key is
    // pressed.
    if (notice.box())
        notice.box()->close();
    failSaves(false);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Saves now succeed, so Ctrl+Q writes the pending changes and ends through the callback with
    // 0.
    EXPECT_EQ(runEventLoop([window] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }), 0);
    EXPECT_EQ(ended, 1);
    // Read back from the file: Team's removal and Work's sync message both reached it.
    const auto stored = reopenedAccounts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->label(), QStringLiteral("Work"));
    EXPECT_EQ(stored.front()->syncMessage(), QStringLiteral("Refresh completed"));
}

TEST_F(QuitPathTest, AFailedSaveAtQuitNamesTheAccountsAndStayingKeepsTheAppRunning)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    const auto team = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Team")));
    addAccount(account(AIProvider::gemini).label(QStringLiteral("Lab")));
    MainWindow *window = openWindow();
    failSaves(true);
    work->setSyncMessage(QStringLiteral("Refresh completed"));
    team->setLabel(QStringLiteral("Team, renamed"));

    // The Quit command, and closing the last window.
    const std::pair<const char *, std::function<void()>> requests[] = {
        { "quit command", [] { QCoreApplication::quit(); } },
        { "last window closed", [window] { window->close(); } },
    };
    // Each request must open the box. Stay keeps the app running, so the step exits the loop
    // itself with 7 after 50 ms; 7 tells staying apart from the quit path's 0.
    for (const auto &[name, request] : requests) {
        SCOPED_TRACE(name);
        bool stayed = false;
        EXPECT_EQ(runEventLoop([&] {
            request();
            QMessageBox *box = quitPath->box();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(box->text(), QStringLiteral("The changes to “Work” and “Team, renamed” could not be saved."));
            EXPECT_EQ(box->informativeText(), QuitPath::kInformativeText);
            // One box: the app-wide notice of failed saves stays away.
            EXPECT_EQ(notice.box(), nullptr);
            box->findChild<QPushButton *>(QStringLiteral("stay"))->click();
            stayed = true;
            QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(7); });
        }),
            7);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(window->isVisible());
        settle();
        // After settling, the box that Stay closed has been deleted, so the next request starts
        // without one.
        EXPECT_EQ(quitPath->box(), nullptr);
    }

    // Quitting anyway ends the app; the changes are lost.
    EXPECT_EQ(runEventLoop([&] {
        // Saves still fail, so Quit Anyway ends with 0 and the rename never reaches the file: Team
        // reopens under its old label.
        QCoreApplication::quit();
        ASSERT_NE(quitPath->box(), nullptr);
        quitPath->box()->findChild<QPushButton *>(QStringLiteral("quitAnyway"))->click();
    }),
        0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(reopened(team->id())->label(), QStringLiteral("Team"));
}

TEST_F(QuitPathTest, ASignalQuitsAnywayAndPrintsTheSentence)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    openWindow();
    failSaves(true);
    work->setSyncMessage(QStringLiteral("Refresh completed"));
    testing::internal::CaptureStderr();
    // Called directly, with no event loop running. It must end without showing a box, and the
    // sentence goes to stderr instead.
    quitPath->quitFromSignal();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(quitPath->box(), nullptr);
    EXPECT_NE(printed.find("The changes to “Work” could not be saved.\n"), std::string::npos) << printed;
}

TEST_F(QuitPathTest, QuitEndsTheAppFromEveryWindowState)
{
    // Each state starts with no windows, a fresh quit path and onboarding set to match, then shows
    // one modal over a new window.
    struct State {
        const char *name;
        bool firstRun;
        // Brings the state about and answers the modal window it shows.
        std::function<QWidget *(MainWindow &)> show;
    };
    const State states[] = {
        { "first-run wizard", true,
            [](MainWindow &window) -> QWidget * {
                EXPECT_TRUE(QTest::qWaitFor([&window] { return window.contentView()->onboardingSheet(); }));
                return window.contentView()->onboardingSheet();
            } },
        { "editor", false,
            [](MainWindow &window) -> QWidget * {
                window.controller().windowState().setEditorState(EditorState::forNewAccount());
                return window.contentView()->editorSheet();
            } },
        { "question", false,
            [](MainWindow &window) -> QWidget * {
                const QUuid id = window.controller().accounts().front()->id();
                window.controller().windowState().requestDelete(id);
                return window.contentView()->findChild<ConfirmationDialog *>(QStringLiteral("deleteConfirmation"));
            } },
        { "save-failure warning", false,
            [this](MainWindow &window) -> QWidget * {
                failSaves(true);
                window.controller().accounts().front()->setSyncMessage(QStringLiteral("Refresh completed"));
                m_store->save();
                failSaves(false);
                return notice.box();
            } },
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        makeQuitPath();
        // The previous state's windows are deleted and settle() flushes their deferred deletes, so
        // openWindow opens the only window.
        for (MainWindow *open : windows.windows())
            delete open;
        settle();
        m_settings->setOnboardingCompleted(!state.firstRun);
        OnboardingDraftStore drafts(*m_settings);
        // First run: an empty store and a half-typed draft on page 2, which quitting must leave
        // exactly as it was.
        if (state.firstRun) {
            // Walks a copy, so removing from the store does not change the list being walked.
            for (const auto &account : std::vector(m_store->accounts()))
                m_store->remove(account);
            ASSERT_TRUE(m_store->save());
            OnboardingSavedDraft draft;
            draft.label = QStringLiteral("Half-typed");
            draft.page = 2;
            drafts.save(draft);
        } else if (m_store->accounts().empty()) {
            addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
        }
        const OnboardingSavedDraft draftBefore = drafts.load();

        MainWindow *window = openWindow();
        QWidget *modal = state.show(*window);
        ASSERT_NE(modal, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        QWidget *focus = focusIn(modal);

        // The window's close button is blocked by the modal window; the key is not.
        EXPECT_EQ(runEventLoop([focus] { QTest::keyClick(focus, Qt::Key_Q, Qt::ControlModifier); }), 0);
        // The quit path ended the app exactly once, whichever modal was in front.
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(drafts.load(), draftBefore);
        // The save-failure state leaves its notice open; it is closed before the next state.
        if (notice.box())
            notice.box()->close();
    }
}

// The desktop's close button on the last window while the first-run wizard blocks it: on X11 Qt would drop the
// request; it ends the app through the quit path, the wizard's saved draft as it was.
TEST_F(QuitPathTest, TheCloseButtonOfTheWindowUnderTheWizardQuits)
{
    OnboardingDraftStore drafts(*m_settings);
    OnboardingSavedDraft draft;
    draft.label = QStringLiteral("Half-typed");
    draft.page = 2;
    drafts.save(draft);
    MainWindow *window = openWindow();
    // Atom values chosen for the test. The filter is built with the same two, so the hand-made
    // message below carries what it looks for.
    constexpr quint32 kProtocols = 301;
    constexpr quint32 kDeleteWindow = 302;
    BlockedWindowClose closes(kProtocols, kDeleteWindow);
    // Shaped as an ICCCM delete request: the protocols atom as type, the delete atom in the first
    // 32-bit data word, format 32.
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = quint32(window->winId());
    request.type = kProtocols;
    request.data.data32[0] = kDeleteWindow;

    ASSERT_TRUE(QTest::qWaitFor([window] { return window->contentView()->onboardingSheet(); }));
    EXPECT_NE(openSheetOf(*window), nullptr);
    // The filter must claim the event and end the app through the quit path with 0.
    EXPECT_EQ(
        runEventLoop([&] { EXPECT_TRUE(closes.nativeEventFilter("xcb_generic_event_t", &request, nullptr)); }), 0);
    EXPECT_EQ(ended, 1);
    // The wizard's saved draft is unchanged after the quit.
    EXPECT_EQ(drafts.load(), draft);
}

} // namespace
} // namespace tallyvane
