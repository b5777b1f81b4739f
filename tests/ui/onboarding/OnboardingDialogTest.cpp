// The wizard dialog, walked through as a user would: real widgets on the offscreen platform, a real store and
// settings file, and account creation by the workspace.
#include "ui/onboarding/OnboardingDialog.h"
#include "support/AppFixture.h"
#include "support/HttpTestServer.h"
#include "ui/UiTestSupport.h"
#include "ui/components/Clipboard.h"
#include "ui/onboarding/ConnectionPage.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/onboarding/OnboardingOrbit.h"
#include "ui/onboarding/PageTransition.h"
#include "ui/onboarding/ReadyCheckMark.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/onboarding/WelcomePage.h"
#include "ui/shell/ContentView.h"
#include "ui/theme/Palette.h"
#include "workspace/MainWindowController.h"
#include "workspace/WindowState.h"
#include "workspace/onboarding/OnboardingDraftStore.h"
#include "workspace/onboarding/OnboardingPageRules.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tallyvane {
namespace {

class FixedClipboard final : public Clipboard {
public:
    // Returns whatever the test last stored in `contents`; an empty optional stands for a
    // clipboard with no text, which the paste test uses to clear the key.
    std::optional<QString> text() const override { return contents; }
    // Tests set this directly between presses of Paste key. The dialog holds this same object
    // through the shared pointer in its options, so a change is seen without reopening.
    std::optional<QString> contents;
};

// Each test gets a new controller over the fixture's store, settings, clock and notifier, and
// opens dialogs through open(), which wires the session's callbacks to that controller. The
// helpers look widgets up by object name among those visible to the dialog, so the tests drive the
// wizard through what a user could see.
class OnboardingDialogTest : public test::AppFixture {
protected:
    // The controller is built over the same store and settings the tests inspect. An account
    // created through the wizard therefore shows up in m_store, and a finished onboarding shows up
    // in m_settings.
    OnboardingDialogTest()
        : controller(std::make_unique<MainWindowController>(*m_store, *m_settings, m_clock, m_notifier))
    {
    }

    // Destroys the dialog in the destructor body, before any member or the base fixture is torn
    // down, so its callbacks into the controller and its settings never outlive them.
    ~OnboardingDialogTest() override { dialog.reset(); }

    // Puts the account straight into the store through the base fixture, without the wizard. Tests
    // use it to give the wizard a name that is already taken, or to make the sheet dismissible.
    void addAccount(const QString &label, AIProvider provider)
    {
        AppFixture::addAccount(account(provider).label(label));
    }

    // A dialog joined to the controller the way the main window's launcher joins it, on screen and active.
    OnboardingDialog &open(bool reduceMotion = true)
    {
        // The labels are read once, when the dialog opens, and passed as existingLabels. The first
        // test's existing Claude · Work account reaches the duplicate check this way.
        QStringList labels;
        for (const auto &existing : controller->accounts())
            labels.append(existing->displayName());
        // Each callback forwards to the controller, so creating an account, seeding the sample and
        // finishing run the same code as in the app.
        OnboardingSession::Callbacks callbacks {
            .onCreateAccount = [this](const OnboardingDraft &draft,
                                   QString &failure) { return controller->createOnboardingAccount(draft, &failure); },
            .onExploreSample = [this] { controller->actions().createDemoAccounts(); },
            .onFinish = [this] { controller->finishOnboarding(); },
            .dismiss = {},
        };
        // The connector is whatever answerWith last set, or the default one, so answerWith must
        // run before open() for its server to be asked.
        OnboardingSession::Context context {
            .existingLabels = labels, .labelExists = {}, .clock = m_clock, .connector = connector
        };
        // reduceMotion defaults to true, so most tests see no animation and can check a page right
        // after a click. mayDismiss is asked each time, so an account added after opening changes
        // whether Esc closes the sheet.
        OnboardingDialog::Options options { .reduceMotion = reduceMotion, .clipboard = clipboard, .mayDismiss = [this] {
                                               return controller->isOnboardingDismissible();
                                           } };
        // Assigning here destroys any earlier dialog first. Tests that reopen after Save for
        // later, or loop over cases, rely on this to start with a new dialog over the same
        // settings.
        dialog = std::make_unique<OnboardingDialog>(*m_settings, callbacks, context, options);
        dialog->show();
        dialog->activateWindow();
        // The window must be active for key clicks and focus checks to reach it. A failure here is
        // recorded, but the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }

    // Of all children with this object name, keeps the last one visible to the dialog, because
    // pages not shown may hold widgets with the same name. If none is visible, it records a
    // failure and returns null.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        T *found = nullptr;
        for (T *candidate : dialog->findChildren<T *>(name)) {
            // Visibility is judged relative to the dialog, so a widget on a page that is not shown
            // does not count.
            if (candidate->isVisibleTo(dialog.get()))
                found = candidate;
        }
        EXPECT_NE(found, nullptr) << "no visible " << name.toStdString();
        return found;
    }

    // Clicks only a visible, enabled button and fails the test otherwise. It then runs pending
    // events, so the dialog's reaction, such as a page change, has happened before the next check.
    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Without this, queued focus moves and page switches could still be pending when the
        // caller checks them.
        QCoreApplication::processEvents();
    }

    // Focuses the field and selects its text, so the typed characters replace what was there, as
    // when a user retypes a value.
    void type(const QString &name, const QString &text)
    {
        auto *field = find<QLineEdit>(name);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        // Typing key by key goes through the field's own editing, so its change signals fire as
        // they would for a user.
        QTest::keyClicks(field, text);
    }

    // Gives an empty string when no visible label has the name; find has already recorded the
    // failure.
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : QString();
    }

    // The validation message is a SymbolLabel rather than a plain QLabel, so it is looked up by
    // that type.
    QString message() const
    {
        auto *label = find<SymbolLabel>(QStringLiteral("validationMessage"));
        return label ? label->text() : QString();
    }

    // Runs pending events first, because a close can arrive through queued events. The dialog
    // object is still alive, so visibility is what tells whether it closed.
    bool closed() const
    {
        QCoreApplication::processEvents();
        return !dialog->isVisible();
    }

    // Syncs the settings so whatever the dialog saved is on disk, then returns the raw file. Tests
    // can then check that the API key is never written while the draft page is.
    QByteArray settingsFile()
    {
        m_settings->sync();
        QFile file(m_settings->fileName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The connection check asks the test's server, which answers its first request with `usage`.
    void answerWith(const test::HttpTestServer::Reply &usage)
    {
        // Every test that answers through the server needs it listening before any request goes
        // out.
        ASSERT_TRUE(server.isListening());
        server.on("/v1/organization/usage/completions", usage);
        // The context points the OpenAI connector at the local server and bounds each request by
        // kRequestTimeout.
        ProviderContext context;
        context.clock = m_clock;
        context.openAIBaseUrl = server.baseUrl();
        context.requestTimeout = kRequestTimeout;
        connector = ConnectionTest::openAIConnector(context);
    }

    // A check that was cancelled or timed out leaves its request running until the request's own timeout; the test
    // waits for it, so nothing of it is left when the program ends.
    void letAbandonedRequestsEnd()
    {
        // Destroys the dialog first, so nothing waits on the answers. The wait is the request
        // timeout plus 500 ms, 1500 ms in all.
        dialog.reset();
        // Runs after any loop of cases, so requests left stalled by earlier iterations have also
        // timed out by then.
        QTest::qWait(int(kRequestTimeout.count()) + 500);
    }

    // One second: it bounds each request to the test server and sets the length of the final wait
    // in letAbandonedRequestsEnd.
    static constexpr std::chrono::milliseconds kRequestTimeout { 1000 };

    // Presses Tab until `target` has the focus, at most once for each control of the dialog.
    void tabTo(QWidget *target)
    {
        // The 40-press cap ends the loop if the target never takes the focus, for example when it
        // is hidden. Callers check the focus themselves afterwards.
        for (int presses = 0; presses < 40 && QApplication::focusWidget() != target; ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }

    // Walks to the connection page with a name typed.
    void toConnectionPage()
    {
        // Drives the session directly rather than by clicks: start, keep the provider already
        // chosen, name the account Team, continue. Tests reach the connection page without
        // depending on the earlier pages' widgets.
        dialog->session().startSetup();
        dialog->session().next();
        dialog->session().setLabel(QStringLiteral("Team"));
        dialog->session().next();
        ASSERT_EQ(dialog->session().page(), OnboardingPage::connection);
    }

    // Declared first, so it is destroyed last, after the dialog and connector that may still send
    // requests to it.
    test::HttpTestServer server;
    // The default OpenAI connector, without the test server. Tests that press Test connection
    // replace it through answerWith or by hand before open().
    ConnectionTest::ConnectorMaker connector = ConnectionTest::openAIConnector();
    std::unique_ptr<MainWindowController> controller;
    // Shared with the dialog through its options, so the clipboard text can change between pastes.
    std::shared_ptr<FixedClipboard> clipboard = std::make_shared<FixedClipboard>();
    // Declared last, so even without the destructor's reset it would be destroyed before the
    // controller and the clipboard it uses.
    std::unique_ptr<OnboardingDialog> dialog;
};

// Walks all five pages with Claude · Work already in the store, so the typed name counts as a
// duplicate and must be confirmed. It then checks every field of the created account, and that
// finishing is recorded only on Open dashboard.
TEST_F(OnboardingDialogTest, FirstRunToAManualClaudeAccount)
{
    addAccount(QStringLiteral("Claude · Work"), AIProvider::anthropic);
    open();
    // The welcome page shows neither Start over nor Back while there is no saved draft.
    EXPECT_EQ(text("welcomeTitle"), QStringLiteral("Let’s get your first account on the board."));
    EXPECT_EQ(text("stepText"), QStringLiteral("Step 1 of 5 · Welcome"));
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("startOverButton"))->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("backButton"))->isVisibleTo(dialog.get()));

    click(QStringLiteral("startButton"));
    EXPECT_EQ(text("stepText"), QStringLiteral("Step 2 of 5 · Choose provider"));
    // Choosing one provider card unchecks the other, as the two checks below show.
    click(QStringLiteral("providerCard-anthropic"));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("providerCard-anthropic"))->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("providerCard-openai"))->isChecked());
    click(QStringLiteral("continueButton"));

    EXPECT_EQ(text("stepText"), QStringLiteral("Step 3 of 5 · Name account"));
    EXPECT_EQ(
        find<QLineEdit>(QStringLiteral("labelField"))->placeholderText(), QStringLiteral("For example, Claude · Work"));
    // Arriving on the name page puts the focus in its field, so typing can start at once.
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(QStringLiteral("labelField")));
    // " claude · WORK " differs from the existing "Claude · Work" only in case and outer spaces,
    // yet the duplicate row appears. The match therefore ignores both.
    type(QStringLiteral("labelField"), QStringLiteral(" claude · WORK "));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("duplicateRow")));
    // The preview puts the provider before the name and keeps the name exactly as typed, outer
    // spaces included.
    EXPECT_EQ(text("previewText"), QStringLiteral("Anthropic / Claude ·  claude · WORK "));
    // Continue is refused until the duplicate is confirmed; the message below names the way out.
    click(QStringLiteral("continueButton"));
    EXPECT_EQ(message(),
        QStringLiteral("Choose a different name so you can tell these subscriptions apart, or choose "
                       "Use anyway."));
    // Use anyway confirms the duplicate, and the Continue after it then moves on.
    click(QStringLiteral("useAnywayButton"));
    click(QStringLiteral("continueButton"));

    EXPECT_EQ(text("stepText"), QStringLiteral("Step 4 of 5 · Choose updates"));
    // The third card of the connection page is not shown when Anthropic is the provider.
    EXPECT_EQ(dialog->connectionPage()->cards()[2]->isVisibleTo(dialog.get()), false) << "no key card for Claude";
    click(QStringLiteral("modeCard-manual"));
    auto *used = qobject_cast<QLineEdit *>(dialog->connectionPage()->field(OnboardingFocusField::shortUsed));
    ASSERT_NE(used, nullptr);
    used->setFocus();
    // Only Used is filled, to test the rule that a window's Used and Limit go together.
    QTest::keyClicks(used, QStringLiteral("30"));
    // Adding with a half-filled pair shows the message, creates nothing, and puts the focus back
    // on Used once events have run.
    click(QStringLiteral("addSubscriptionButton"));
    EXPECT_EQ(message(), QStringLiteral("Add both Used and Limit for the current window, or leave both blank."));
    EXPECT_TRUE(m_store->accounts().size() == 1) << "nothing is created while a pair is half filled";
    // The focus move is queued, so events must run before it is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), dialog->connectionPage()->field(OnboardingFocusField::shortUsed));

    auto *limit = qobject_cast<QLineEdit *>(dialog->connectionPage()->field(OnboardingFocusField::shortLimit));
    limit->setFocus();
    QTest::keyClicks(limit, QStringLiteral("100"));
    // The preview is Limit minus Used, 100 − 30 = 70, in messages, the unit the saved window
    // carries below.
    EXPECT_EQ(text("currentPreview"), QStringLiteral("Current window: 70 messages left"));
    click(QStringLiteral("addSubscriptionButton"));

    // Two accounts: the one added before opening and the one the wizard created, which is last in
    // the store.
    ASSERT_EQ(m_store->accounts().size(), 2u);
    const auto created = m_store->accounts().back();
    // The stored label has its outer spaces trimmed: " claude · WORK " becomes "claude · WORK".
    // The case is kept.
    EXPECT_EQ(created->label(), QStringLiteral("claude · WORK"));
    EXPECT_EQ(created->provider(), AIProvider::anthropic);
    EXPECT_EQ(created->accountKind(), AccountKind::consumer);
    EXPECT_EQ(created->connectionMode(), ConnectionMode::manual);
    ASSERT_TRUE(created->snapshot());
    ASSERT_EQ(created->snapshot()->windows.size(), 1u);
    EXPECT_EQ(created->snapshot()->windows[0].used, 30.0);
    EXPECT_EQ(created->snapshot()->windows[0].limit, 100.0);
    EXPECT_EQ(created->snapshot()->windows[0].unit, UsageUnit::messages);
    // No reset was given for the window, so the snapshot holds no reset time.
    EXPECT_EQ(created->snapshot()->windows[0].resetAt, std::nullopt);

    EXPECT_EQ(text("stepText"), QStringLiteral("Step 5 of 5 · Ready"));
    EXPECT_EQ(text("readyHeadline"), QStringLiteral("Nice — your account is ready."));
    EXPECT_EQ(text("readyHint"),
        QStringLiteral("You can see the first signal now, and add more subscriptions whenever you’re ready."));
    // The Ready page's summary shows the name as typed, spaces and all, unlike the stored label.
    EXPECT_EQ(text("summaryName"), QStringLiteral(" claude · WORK "));
    EXPECT_EQ(text("connectionSummary"), QStringLiteral("Operator-entered limits"));
    EXPECT_EQ(text("statusWord"), QStringLiteral("Ready"));
    // Creating the account does not finish onboarding; only Open dashboard records it and closes
    // the dialog.
    EXPECT_FALSE(m_settings->onboardingCompleted());
    click(QStringLiteral("openDashboardButton"));
    EXPECT_TRUE(m_settings->onboardingCompleted());
    EXPECT_TRUE(closed());
}

// Save for later closes the dialog and writes the draft page to the settings but never the typed
// key. Reopening offers to resume, and the connection page comes back with the mode kept and the
// key empty.
TEST_F(OnboardingDialogTest, SaveForLaterThenResumeOnTheSavedPage)
{
    open();
    click(QStringLiteral("startButton"));
    click(QStringLiteral("continueButton"));
    type(QStringLiteral("labelField"), QStringLiteral("Team"));
    click(QStringLiteral("continueButton"));
    click(QStringLiteral("modeCard-apiKey"));
    type(QStringLiteral("keyField"), QStringLiteral("sk-admin-typed-secret"));
    click(QStringLiteral("saveForLaterButton"));
    EXPECT_TRUE(closed());
    EXPECT_FALSE(m_settings->onboardingCompleted());
    const QByteArray file = settingsFile();
    EXPECT_FALSE(file.contains("sk-admin-typed-secret")) << file.toStdString();
    // The connection page, shown as Step 4 of 5, is saved as page 3.
    EXPECT_TRUE(file.contains("onboardingDraftPage=3"));

    // A second open() builds a new dialog over the same settings, and that dialog finds the draft.
    open();
    EXPECT_EQ(text("welcomeTitle"), QStringLiteral("Welcome back — your setup is waiting."));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("startButton"))->text(), QStringLiteral("Resume setup"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("startOverButton")));
    click(QStringLiteral("startButton"));
    EXPECT_EQ(text("stepText"), QStringLiteral("Step 4 of 5 · Choose updates"));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("modeCard-apiKey"))->isChecked());
    // The key field is empty on resume, since the key was never saved.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("keyField"))->text(), QString()) << "the key is pasted again";
}

// With no account and onboarding never finished, mayDismiss is false. Neither Esc nor close()
// hides the dialog, on the welcome page or after it.
TEST_F(OnboardingDialogTest, EscAndCloseDoNothingWhileTheSheetMayNotBeDismissed)
{
    open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(closed());
    // A programmatic close is refused just like Esc.
    dialog->close();
    EXPECT_FALSE(closed());
    click(QStringLiteral("startButton"));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(closed());

    // Once there is an account, Esc closes the sheet without finishing onboarding.
    addAccount(QStringLiteral("Work"), AIProvider::xAI);
    // The account added just above changes the answer mayDismiss gives now, without reopening.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(m_settings->onboardingCompleted());
}

// Each Return moves exactly one page. Return in the name field continues to the connection page
// without also firing that page's Add subscription.
TEST_F(OnboardingDialogTest, ReturnAdvancesExactlyOnePage)
{
    open();
    // The key goes to the focused widget when there is one, otherwise to the dialog itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->session().page(), OnboardingPage::provider);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->session().page(), OnboardingPage::name);
    QCoreApplication::processEvents();
    auto *field = find<QLineEdit>(QStringLiteral("labelField"));
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("Team"));
    // A single Return here must not reach the connection page's default button once that page is
    // shown.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialog->session().page(), OnboardingPage::connection);
    EXPECT_TRUE(m_store->accounts().empty()) << "the connection page's Add subscription did not fire too";
}

// Paste key takes the clipboard unchanged, outer space and newline included, into both the field
// and the session. An empty clipboard clears the key and disables Test connection again.
TEST_F(OnboardingDialogTest, PasteKeyTakesTheClipboardAsItIs)
{
    open();
    dialog->session().startSetup();
    dialog->session().next();
    dialog->session().setLabel(QStringLiteral("Team"));
    dialog->session().next();
    click(QStringLiteral("modeCard-apiKey"));
    auto *test = find<QPushButton>(QStringLiteral("testButton"));
    // Test connection stays disabled while there is no key.
    EXPECT_FALSE(test->isEnabled());
    // The outer space and newline are kept on purpose, to show paste does no trimming.
    clipboard->contents = QStringLiteral(" sk-admin-1\n");
    click(QStringLiteral("pasteButton"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("keyField"))->text(), QStringLiteral(" sk-admin-1\n"));
    EXPECT_EQ(dialog->session().fields().apiKey, QStringLiteral(" sk-admin-1\n"));
    EXPECT_TRUE(test->isEnabled());
    // With no clipboard text, Paste clears the key rather than leaving the previous one.
    clipboard->contents.reset();
    click(QStringLiteral("pasteButton"));
    EXPECT_EQ(dialog->session().fields().apiKey, QString());
    EXPECT_FALSE(test->isEnabled());
}

// The sample button seeds accounts through createDemoAccounts, finishes onboarding and closes, all
// in one click.
TEST_F(OnboardingDialogTest, SampleWorkspaceSeedsFinishesAndCloses)
{
    open();
    click(QStringLiteral("sampleButton"));
    // Three is the number of accounts the demo seeding leaves in the store.
    EXPECT_EQ(m_store->accounts().size(), 3u);
    EXPECT_TRUE(m_settings->onboardingCompleted());
    EXPECT_TRUE(closed());
}

// Later closes the dialog with nothing created and onboarding not marked finished.
TEST_F(OnboardingDialogTest, LaterLeavesEverythingAsItWas)
{
    open();
    click(QStringLiteral("laterButton"));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(m_store->accounts().empty());
    EXPECT_FALSE(m_settings->onboardingCompleted());
}

// With reduced motion, the orbit has not turned after 50 ms, and a page change runs no transition.
TEST_F(OnboardingDialogTest, ReducedMotionMeansNoSlideAndAStillOrbit)
{
    open(true);
    // Gives a running animation time to move the orbit, so a rotation of 0 means it stands still.
    QTest::qWait(50);
    EXPECT_EQ(dialog->welcomePage()->orbit()->rotation(), 0.0);
    click(QStringLiteral("startButton"));
    EXPECT_FALSE(dialog->isTransitionRunning());
}

// With motion, the orbit starts turning within 2 s, and the first page change slides in once
// through the page transition.
TEST_F(OnboardingDialogTest, WithMotionPagesSlideAndTheOrbitTurns)
{
    open(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->welcomePage()->orbit()->rotation() > 0.0; }, 2000));
    auto *transition = dialog->findChild<PageTransition *>(QStringLiteral("pageTransition"));
    ASSERT_NE(transition, nullptr);
    // Counted by its end, not caught while running: on a loaded machine the short slide may be over by the time the
    // click returns.
    QSignalSpy slid(transition, &PageTransition::finished);
    click(QStringLiteral("startButton"));
    EXPECT_EQ(dialog->session().page(), OnboardingPage::provider);
    // Either the slide already finished during the click, or it finishes within 3 s; exactly one
    // finished signal is expected.
    ASSERT_TRUE(slid.count() == 1 || slid.wait(3000)) << "the page slid in";
    EXPECT_FALSE(dialog->isTransitionRunning());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("providerCard-openai")));
}

// Keeps where in the window each paint event of any widget of it falls.
class WindowPaintSpy : public QObject {
public:
    // Filters the window and every child that exists now. Children created later are not watched,
    // so the spy is made after the dialog is fully built.
    explicit WindowPaintSpy(QWidget *window)
        : m_window(window)
    {
        for (QWidget *widget : window->findChildren<QWidget *>())
            widget->installEventFilter(this);
        window->installEventFilter(this);
    }

    // Returns false for every event, so painting goes on normally; the filter only records.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            const QRect rect = static_cast<QPaintEvent *>(event)->rect();
            // The paint rectangle is in the widget's own coordinates and is moved into the
            // window's, keeping its size, so rectangles from different widgets can be compared.
            painted.push_back({ widget, QRect(widget->mapTo(m_window, rect.topLeft()), rect.size()) });
        }
        return false;
    }

    // Each entry is the widget painted and the area it painted, in window coordinates.
    std::vector<std::pair<QWidget *, QRect>> painted;

private:
    QWidget *m_window;
};

// Once the orbit turns, every paint in the window for 400 ms must fall inside the orbit's ring
// rectangle, so the turning ring does not make the rest of the window repaint.
TEST_F(OnboardingDialogTest, ATurningOrbitRepaintsItsRingAloneInTheWholeWindow)
{
    open(false);
    OnboardingOrbit *orbit = dialog->welcomePage()->orbit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return orbit->rotation() > 0.0; }, 2000));
    // Lets paints from opening and the start of the turn finish before the spy is installed.
    QTest::qWait(50);
    WindowPaintSpy spy(dialog.get());
    QTest::qWait(400);
    // The ring rectangle is mapped into dialog coordinates, the same ones the spy records.
    const QRect ring(orbit->mapTo(dialog.get(), orbit->ringRect().topLeft()), orbit->ringRect().size());
    ASSERT_FALSE(spy.painted.empty()) << "the ring turned";
    for (const auto &[widget, rect] : spy.painted) {
        EXPECT_TRUE(ring.contains(rect)) << widget->metaObject()->className() << " "
                                         << widget->objectName().toStdString() << " painted beyond the ring";
    }
}

// On the connection page, in both key and manual modes, each visible focusable button must have an
// accessible name or text, and each line edit an accessible name. The shared helper must also find
// no control described only by its name.
TEST_F(OnboardingDialogTest, EveryControlHasAnAccessibleName)
{
    open();
    dialog->session().startSetup();
    dialog->session().next();
    dialog->session().setLabel(QStringLiteral("Team"));
    dialog->session().next();
    // Switching modes through the session shows each mode's controls in turn, so both sets are
    // checked.
    for (const ConnectionMode mode : { ConnectionMode::apiKey, ConnectionMode::manual }) {
        dialog->session().selectConnectionMode(mode);
        for (QWidget *widget : dialog->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(dialog.get()) || widget->focusPolicy() == Qt::NoFocus)
                continue;
            if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty())
                    << widget->objectName().toStdString();
            }
            // Qt's own inner editors have object names starting with qt_ and are skipped.
            if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !edit->objectName().startsWith("qt_")) {
                EXPECT_FALSE(edit->accessibleName().isEmpty()) << edit->objectName().toStdString();
            }
        }
        // The offending controls are joined with '|', so a failure lists them all; an empty string
        // means none.
        EXPECT_EQ(test::controlsDescribedByTheirName(dialog.get()).join(u'|').toStdString(), "");
    }
}

// On first launch the content view opens the wizard by itself as a window-modal sheet. Esc does
// not close it while there is no account, and the sample button closes and deletes it and clears
// the window state's shown flag.
TEST_F(OnboardingDialogTest, FirstLaunchOpensTheWizardAsASheetOverTheWindow)
{
    ContentView view(*controller);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<OnboardingDialog *>() != nullptr; }, 2000));
    // The QPointer becomes null when the dialog is deleted, which the wait after the sample click
    // relies on.
    QPointer<OnboardingDialog> sheet = view.findChild<OnboardingDialog *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(controller->windowState().isOnboardingShown());

    // Esc is refused because there is no account yet and onboarding was never finished.
    QTest::keyClick(sheet.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet && sheet->isVisible()) << "no account yet and never onboarded";

    auto *sample = sheet->findChild<QPushButton *>(QStringLiteral("sampleButton"));
    ASSERT_NE(sample, nullptr);
    sample->click();
    // Waiting for the pointer to become null checks that the sheet is deleted, not just hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000)) << "the sheet closes and goes away";
    EXPECT_EQ(m_store->accounts().size(), 3u);
    EXPECT_TRUE(m_settings->onboardingCompleted());
    EXPECT_FALSE(controller->windowState().isOnboardingShown());
}

// Return presses the focused button (Back, a question's button) and runs the page's main action from a field or a
// card; a click on Back does not leave Return with Back.
TEST_F(OnboardingDialogTest, ReturnPressesTheFocusedButtonAndContinuesFromAFieldOrACard)
{
    addAccount(QStringLiteral("Work"), AIProvider::openAI);
    open();
    // Gives the widget focus as if reached by Tab, presses Return, then runs pending events so the
    // resulting page change has happened.
    const auto press = [](QWidget *widget) {
        ASSERT_NE(widget, nullptr);
        // The Tab reason makes the focus look keyboard-driven to the widget.
        widget->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    press(find<QPushButton>(QStringLiteral("startButton")));
    ASSERT_EQ(dialog->session().page(), OnboardingPage::provider);
    press(find(QStringLiteral("providerCard-openai")));
    ASSERT_EQ(dialog->session().page(), OnboardingPage::name) << "Return on a card continues";

    // After a mouse click on Back, Return on a card still continues rather than going back again.
    click(QStringLiteral("backButton"));
    ASSERT_EQ(dialog->session().page(), OnboardingPage::provider);
    press(find(QStringLiteral("providerCard-openai")));
    ASSERT_EQ(dialog->session().page(), OnboardingPage::name) << "after a click on Back, Return still continues";

    // "work" matches the existing "Work" once case is ignored, so the Use anyway question appears.
    type(QStringLiteral("labelField"), QStringLiteral("work"));
    // Return on Use anyway only answers the question; the page stays on the name.
    press(find<QPushButton>(QStringLiteral("useAnywayButton")));
    EXPECT_EQ(dialog->session().page(), OnboardingPage::name) << "Return answered the question, not Continue";
    EXPECT_TRUE(dialog->session().fields().duplicateNameConfirmed);
    press(find<QLineEdit>(QStringLiteral("labelField")));
    ASSERT_EQ(dialog->session().page(), OnboardingPage::connection) << "Return in the field continues";

    // Return on Back leaves the connection page for the name page and puts the focus back in the
    // name field.
    press(find<QPushButton>(QStringLiteral("backButton")));
    EXPECT_EQ(dialog->session().page(), OnboardingPage::name) << "Return on Back goes back";
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(QStringLiteral("labelField")));
    // Space presses the focused button as ever.
    auto *back = find<QPushButton>(QStringLiteral("backButton"));
    back->setFocus(Qt::TabFocusReason);
    // Space on the focused Back still presses it, taking the name page back to the provider page.
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(dialog->session().page(), OnboardingPage::provider);
    // Only the account added before opening exists; no step on the way created one.
    EXPECT_TRUE(m_store->accounts().size() == 1) << "nothing was created on the way";
}

// The second pass after a manual account: each page opens on a shown field or card, never on a navigation button,
// and no widget that is hidden (the previous pass's reset date, left with the focus) ever takes the focus.
TEST_F(OnboardingDialogTest, TheSecondPassFocusesAShownControlAndNoHiddenWidgetEverHasTheFocus)
{
    open();
    QStringList hiddenFocus;
    // The dialog is the connection's context, so the slot goes with it. It records any focus
    // change to a widget of the dialog that is hidden or has no size.
    QObject::connect(qApp, &QApplication::focusChanged, dialog.get(), [&](QWidget *, QWidget *now) {
        if (now && dialog->isAncestorOf(now) && (!now->isVisible() || now->size().isEmpty()))
            hiddenFocus.append(QString::fromLatin1(now->metaObject()->className()) + u' ' + now->objectName());
    });
    const auto focusName = [] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };
    OnboardingSession &session = dialog->session();
    click(QStringLiteral("startButton"));
    // The provider page opens with the focus on the provider card already chosen.
    EXPECT_EQ(focusName(), QStringLiteral("providerCard-openai"));
    click(QStringLiteral("continueButton"));
    type(QStringLiteral("labelField"), QStringLiteral("Team"));
    click(QStringLiteral("continueButton"));
    // The connection page opens with the focus on the chosen mode card, mock by default.
    EXPECT_EQ(focusName(), QStringLiteral("modeCard-mock")) << "the chosen way of connecting";
    click(QStringLiteral("modeCard-manual"));
    // The manual values and a reset date 3600 past the fixture clock's now are set through the
    // session rather than by typing.
    session.setManualText(OnboardingFocusField::shortUsed, QStringLiteral("1"));
    session.setManualText(OnboardingFocusField::shortLimit, QStringLiteral("10"));
    session.setResetMode(OnboardingSession::Window::current, OnboardingResetMode::setTime);
    session.setResetDate(OnboardingSession::Window::current, m_clock->now() + 3600);
    // The focus is left on the reset date picker when the account is added. That picker is hidden
    // on the second pass, which is the case the focus watcher guards.
    find<QDateTimeEdit>(QStringLiteral("resetDatePicker"))->setFocus(Qt::TabFocusReason);
    click(QStringLiteral("addSubscriptionButton"));
    ASSERT_EQ(session.page(), OnboardingPage::ready);
    EXPECT_EQ(focusName(), QStringLiteral("openDashboardButton"));

    // Add another starts the next pass on the provider page with the focus on a card, not on Back.
    click(QStringLiteral("addAnotherButton"));
    ASSERT_EQ(session.page(), OnboardingPage::provider);
    EXPECT_EQ(focusName(), QStringLiteral("providerCard-openai")) << "not Back";
    // From here on only keys are used, all sent to whatever has the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(session.page(), OnboardingPage::name);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Second"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(session.page(), OnboardingPage::connection);
    QCoreApplication::processEvents();
    // The sample note is shown, so the second pass starts again in mock mode with the manual block
    // hidden.
    EXPECT_FALSE(find<QWidget>(QStringLiteral("sampleNote"))->isHidden()) << "the safe sample, manual block hidden";
    EXPECT_EQ(focusName(), QStringLiteral("modeCard-mock"));
    // Tab and the arrow keys reach shown controls only; nothing hidden changes.
    const OnboardingFields fieldsBefore = session.fields();
    // Six rounds of Tab and Up. Up on a card or picker could change a choice, so the session's
    // fields must still equal the copy taken before.
    for (int step = 0; step < 6; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << focusName().toStdString();
    }
    EXPECT_EQ(session.fields(), fieldsBefore);
    EXPECT_EQ(hiddenFocus, QStringList());
}

// Continue with an empty name shows the message, keeps the focus in the field and sets the message
// as the field's accessible description. A successful Continue clears the description.
TEST_F(OnboardingDialogTest, FailedContinueShowsItsMessageAndTheFieldCarriesIt)
{
    open();
    dialog->session().startSetup();
    dialog->session().next();
    click(QStringLiteral("continueButton"));
    // The focus move and description are set after the click returns, so the queue is flushed
    // before checking.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    const QString expected = QStringLiteral("Give this account a short name, like Claude \u00B7 Work.");
    EXPECT_EQ(message(), expected);
    auto *field = find<QLineEdit>(QStringLiteral("labelField"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->accessibleDescription(), expected);
    // Once the name is there and the page moves on, the field no longer carries the message.
    type(QStringLiteral("labelField"), QStringLiteral("Team"));
    click(QStringLiteral("continueButton"));
    // The field object outlives the page change, so its description can still be checked after
    // moving on.
    EXPECT_EQ(field->accessibleDescription(), QString());
}

// Return with the current window's Used unreadable and the weekly pair empty: the focus and the message go to the
// field that is wrong, not to the empty "Weekly used".
TEST_F(OnboardingDialogTest, ReturnOnAnUnreadableManualNumberPointsAtThatField)
{
    // Used holds "abc" and Limit holds "10", and Return is pressed in Limit. The message and focus
    // go to Used, not to the empty weekly field, and nothing is created.
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-manual"));
    ConnectionPage *page = dialog->connectionPage();
    auto *used = qobject_cast<QLineEdit *>(page->field(OnboardingFocusField::shortUsed));
    auto *limit = qobject_cast<QLineEdit *>(page->field(OnboardingFocusField::shortLimit));
    ASSERT_TRUE(used && limit);
    used->setFocus();
    // A number the wizard cannot read, unlike a blank field.
    QTest::keyClicks(used, QStringLiteral("abc"));
    limit->setFocus();
    QTest::keyClicks(limit, QStringLiteral("10"));
    // Return in a manual field runs Add subscription, which checks the numbers.
    QTest::keyClick(limit, Qt::Key_Return);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    // The same text is expected both on screen and as the field's description.
    const QString expected = QStringLiteral("Use numbers of 0 or more, with a limit greater than 0. Write numbers "
                                            "with a period as the decimal mark, as in \"2.5\".");
    EXPECT_EQ(message(), expected);
    EXPECT_EQ(QApplication::focusWidget(), used);
    EXPECT_EQ(used->accessibleDescription(), expected);
    // The empty weekly Used field carries no description, since an empty pair is allowed.
    EXPECT_EQ(page->field(OnboardingFocusField::weeklyUsed)->accessibleDescription(), QString());
    EXPECT_EQ(m_store->accounts().size(), 0u);
}

// In both the current and weekly pairs, Used, Limit and Reset have buddy titles, Used left of
// Limit, and each reset picker is named for its window. The reset date and unit pickers have
// titles too.
TEST_F(OnboardingDialogTest, EveryManualFieldShowsItsTitleAndThePickersAreNamedByTheirWindows)
{
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-manual"));
    dialog->session().setResetMode(OnboardingSession::Window::current, OnboardingResetMode::setTime);
    // Runs the queued layout requests so that the label positions compared below are final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The two reset pickers sit side by side; each is named for the window it resets.
    for (const auto &[pair, resetName] :
        { std::pair { "currentPair", "Current window reset" }, std::pair { "weeklyPair", "Weekly reset" } }) {
        auto *box = find(QString::fromLatin1(pair));
        ASSERT_NE(box, nullptr);
        // A field's title is the label, among its parent's direct children, whose buddy is that
        // field. When there is none, it records a failure and returns null.
        const auto titleOf = [&](const char *fieldName) -> QLabel * {
            auto *field = box->findChild<QWidget *>(QString::fromLatin1(fieldName));
            for (QLabel *label : field->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (label->buddy() == field)
                    return label;
            }
            ADD_FAILURE() << pair << " " << fieldName << " has no title";
            return nullptr;
        };
        QLabel *used = titleOf("usedField");
        QLabel *limit = titleOf("limitField");
        QLabel *reset = titleOf("resetPicker");
        ASSERT_TRUE(used && limit && reset);
        EXPECT_EQ(used->text(), QStringLiteral("Used"));
        EXPECT_TRUE(used->isVisibleTo(dialog.get()));
        EXPECT_EQ(limit->text(), QStringLiteral("Limit"));
        EXPECT_TRUE(limit->isVisibleTo(dialog.get()));
        // Compared by x within the pair, so Used sits to the left of Limit.
        EXPECT_LT(used->x(), limit->x()) << "Used comes before Limit";
        EXPECT_EQ(reset->text(), QStringLiteral("Reset"));
        auto *picker = QAccessible::queryAccessibleInterface(box->findChild<QWidget *>(QStringLiteral("resetPicker")));
        EXPECT_EQ(picker->text(QAccessible::Name), QString::fromLatin1(resetName));
        // Exactly one label relation, from the Reset title, so a reader does not announce two
        // titles.
        EXPECT_EQ(picker->relations(QAccessible::Label).size(), 1);
    }
    QLabel *resets = find<QLabel>(QStringLiteral("resetDateTitle"));
    ASSERT_NE(resets, nullptr);
    EXPECT_EQ(resets->text(), QStringLiteral("Resets"));
    EXPECT_EQ(resets->buddy()->objectName(), QStringLiteral("resetDatePicker"));
    auto *unit = QAccessible::queryAccessibleInterface(find(QStringLiteral("unitPicker")));
    EXPECT_EQ(unit->text(QAccessible::Name), QStringLiteral("Unit"));
    ASSERT_EQ(unit->relations(QAccessible::Label).size(), 1);
    EXPECT_EQ(unit->relations(QAccessible::Label).first().first->text(QAccessible::Name), QStringLiteral("Unit"));
}

// Each picker of the manual limits says what it is set to, whether the user or the wizard chose it; every control of
// the page has a name.
TEST_F(OnboardingDialogTest, TheManualPickersAreReadWithTheirChoices)
{
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-manual"));
    auto *current = find(QStringLiteral("currentPair"))->findChild<QComboBox *>(QStringLiteral("resetPicker"));
    auto *weekly = find(QStringLiteral("weeklyPair"))->findChild<QComboBox *>(QStringLiteral("resetPicker"));
    auto *unit = find<QComboBox>(QStringLiteral("unitPicker"));
    ASSERT_TRUE(current && weekly && unit);
    // Before any change, both reset pickers read Add later, and the unit picker reads its current
    // item.
    test::expectPickerReads(current, QStringLiteral("Current window reset"), QStringLiteral("Add later"));
    test::expectPickerReads(weekly, QStringLiteral("Weekly reset"), QStringLiteral("Add later"));
    test::expectPickerReads(unit, QStringLiteral("Unit"), unit->currentText());

    current->setFocus();
    // Down from Add later selects the next choice; the session's field follows to notProvided and
    // the picker reads it.
    QTest::keyClick(current, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->session().fields().shortResetMode, OnboardingResetMode::notProvided);
    test::expectPickerReads(current, QStringLiteral("Current window reset"), QStringLiteral("No reset provided"));
    // A choice made through the session, not by the user, is read by the picker just the same.
    dialog->session().setResetMode(OnboardingSession::Window::weekly, OnboardingResetMode::setTime);
    QCoreApplication::processEvents();
    test::expectPickerReads(weekly, QStringLiteral("Weekly reset"), QStringLiteral("I know the reset time"));
    const int last = unit->count() - 1;
    unit->setFocus();
    // End selects the last unit, whose text is read as the picker's value.
    QTest::keyClick(unit, Qt::Key_End);
    QCoreApplication::processEvents();
    test::expectPickerReads(unit, QStringLiteral("Unit"), unit->itemText(last));
    EXPECT_EQ(test::unnamedControls(dialog.get()), QStringList());
}

// The first Space starts the check and moves the focus to the key field. A second Space there
// changes neither mode nor key and does not stop the check, and the focus returns to Test
// connection when the check ends.
TEST_F(OnboardingDialogTest, SpaceTwiceOnTestConnectionKeepsTheKeyAndTheMode)
{
    ASSERT_TRUE(server.isListening());
    // The 300 ms delay keeps the check running long enough for the second Space to land during it.
    server.on("/v1/organization/usage/completions",
        test::HttpTestServer::Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
            .after(std::chrono::milliseconds(300)));
    // This context sets no request timeout, unlike answerWith's.
    ProviderContext context;
    context.clock = m_clock;
    context.openAIBaseUrl = server.baseUrl();
    connector = ConnectionTest::openAIConnector(context);
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-apiKey"));
    type(QStringLiteral("keyField"), QStringLiteral("sk-admin"));
    auto *test = find<QPushButton>(QStringLiteral("testButton"));
    auto *key = find<QLineEdit>(QStringLiteral("keyField"));
    test->setFocus();
    // The first Space presses Test connection.
    QTest::keyClick(test, Qt::Key_Space);
    ASSERT_TRUE(dialog->session().isTestingConnection());
    EXPECT_EQ(QApplication::focusWidget(), key) << "not \"Set up manually instead\"";
    // The second Space goes to whatever has the focus, now the key field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dialog->session().fields().connectionMode, ConnectionMode::apiKey);
    EXPECT_EQ(dialog->session().fields().apiKey, QStringLiteral("sk-admin"));
    EXPECT_TRUE(dialog->session().isTestingConnection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().isTestingConnection(); }, 10000));
    // The focus is handed back to Test connection after the check ends.
    EXPECT_EQ(QApplication::focusWidget(), test);
}

// Cancel reached with Tab while a check waits for a slow answer, and pressed with Return: the keyboard is back on
// "Test connection", not on "Set up manually instead", so the next Return tests the same key again.
TEST_F(OnboardingDialogTest, ReturnOnCancelHandsTheFocusBackToTestConnectionAndTheNextReturnTestsAgain)
{
    // A stalled reply never answers, so the check runs until Cancel, and the request stays open
    // until its own timeout.
    answerWith(test::HttpTestServer::Reply::stalled());
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-apiKey"));
    type(QStringLiteral("keyField"), QStringLiteral("sk-admin"));
    auto *test = find<QPushButton>(QStringLiteral("testButton"));
    auto *key = find<QLineEdit>(QStringLiteral("keyField"));
    test->setFocus();
    QTest::keyClick(test, Qt::Key_Return);
    ASSERT_TRUE(dialog->session().isTestingConnection());
    auto *cancel = find<QPushButton>(QStringLiteral("cancelTestButton"));
    // Cancel is reached by Tab, as a keyboard user would, not given the focus directly.
    tabTo(cancel);
    ASSERT_EQ(QApplication::focusWidget(), cancel);

    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(dialog->session().isTestingConnection());
    // Cancelling sets the session's connection message to the cancelled text.
    EXPECT_EQ(dialog->session().connectionTestMessage(), OnboardingPageRules::kCancelled);
    EXPECT_EQ(QApplication::focusWidget(), test);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->session().fields().connectionMode, ConnectionMode::apiKey);
    EXPECT_EQ(dialog->session().fields().apiKey, QStringLiteral("sk-admin"));
    EXPECT_EQ(key->text(), QStringLiteral("sk-admin"));
    EXPECT_TRUE(dialog->session().isTestingConnection()) << "the second Return tested again";
    // The stalled request is still open after the cancel, so the test waits it out.
    letAbandonedRequestsEnd();
}

// However a check ends, its result is the description of "Test connection", which has the focus then, so a reader
// says it with the button; it stays until the key changes.
TEST_F(OnboardingDialogTest, AnEndedCheckIsToldOnTestConnectionWhereTheFocusIs)
{
    using Reply = test::HttpTestServer::Reply;
    // Four outcomes. The 200 ms replies come in under the 300 ms time limit set below, a stalled
    // reply runs into that limit, and the last case cancels before it.
    const struct {
        const char *outcome;
        Reply reply;
        bool cancel;
    } cases[] = {
        { "connected",
            Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
                .after(std::chrono::milliseconds(200)),
            false },
        { "rejected", Reply::json(401, "{}").after(std::chrono::milliseconds(200)), false },
        { "timed out", Reply::stalled(), false },
        { "cancelled", Reply::stalled(), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outcome);
        answerWith(c.reply);
        open();
        // A shorter limit than the request timeout, so the timed-out case ends after 300 ms.
        dialog->session().connectionTest().setTimeLimit(std::chrono::milliseconds(300));
        toConnectionPage();
        click(QStringLiteral("modeCard-apiKey"));
        type(QStringLiteral("keyField"), QStringLiteral("sk-admin"));
        auto *test = find<QPushButton>(QStringLiteral("testButton"));
        test->setFocus();
        QTest::keyClick(test, Qt::Key_Return);
        ASSERT_TRUE(dialog->session().isTestingConnection());
        // While the check runs, the button has no result to describe.
        EXPECT_EQ(test->accessibleDescription(), QString()) << "nothing to tell while it runs";
        if (c.cancel) {
            tabTo(find<QPushButton>(QStringLiteral("cancelTestButton")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().isTestingConnection(); }, 10000));
        // A missing message becomes an empty string, which the next check then fails.
        const QString result = dialog->session().connectionTestMessage().value_or(QString());
        EXPECT_FALSE(result.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), test);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(test);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Description), result);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Test connection"));

        auto *key = find<QLineEdit>(QStringLiteral("keyField"));
        // Moving the focus to the key field keeps the result on the button, as long as the key is
        // unchanged.
        key->setFocus();
        EXPECT_EQ(test->accessibleDescription(), result) << "still there while the key is";
        QTest::keyClick(key, Qt::Key_X);
        EXPECT_EQ(test->accessibleDescription(), QString()) << "another key, no result";
    }
    // Runs once after the loop, so the stalled requests of every case have ended.
    letAbandonedRequestsEnd();
}

// After a check ends with the focus on "Test connection", and after "Paste key", the button Return presses is the
// only one drawn and told as the default; "Add subscription" takes the look back once the focus leaves the buttons.
TEST_F(OnboardingDialogTest, OnlyTheButtonReturnPressesLooksLikeTheDefaultAfterACheckAndAPaste)
{
    // The 200 ms reply lets the check end quickly with a success.
    answerWith(
        test::HttpTestServer::Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
            .after(std::chrono::milliseconds(200)));
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-apiKey"));
    auto *add = find<QPushButton>(QStringLiteral("addSubscriptionButton"));
    auto *paste = find<QPushButton>(QStringLiteral("pasteButton"));
    auto *test = find<QPushButton>(QStringLiteral("testButton"));
    auto *key = find<QLineEdit>(QStringLiteral("keyField"));
    // A button counts as default if Qt marks it so or its accessible state reports it.
    const auto toldAsDefault = [](QPushButton *button) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(button);
        return read && read->state().defaultButton;
    };
    // Only visible buttons count, since hidden pages hold buttons of their own.
    const auto defaults = [&] {
        QStringList names;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isVisible() && (button->isDefault() || toldAsDefault(button)))
                names << button->objectName();
        }
        return names;
    };

    paste->setFocus();
    clipboard->contents = QStringLiteral("sk-admin");
    // Return on Paste key pastes and keeps the focus there. No other button is drawn or announced
    // as the default then.
    QTest::keyClick(paste, Qt::Key_Return);
    ASSERT_EQ(dialog->session().fields().apiKey, QStringLiteral("sk-admin"));
    ASSERT_EQ(QApplication::focusWidget(), paste);
    EXPECT_EQ(defaults(), QStringList()) << "after Paste key";

    test->setFocus();
    QTest::keyClick(test, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().isTestingConnection(); }, 10000));
    ASSERT_EQ(QApplication::focusWidget(), test);
    EXPECT_EQ(defaults(), QStringList()) << "after the check";

    // With the focus in the key field, Add subscription is the only default again.
    key->setFocus();
    EXPECT_EQ(defaults(), QStringList { add->objectName() });
    EXPECT_TRUE(toldAsDefault(add));
}

// In both motion modes, reaching the Ready page focuses Open dashboard, and the dialog's
// accessible description becomes the Ready headline.
TEST_F(OnboardingDialogTest, TheReadyPageFocusesItsPrimaryButtonAndTheDialogIsDescribedByTheHeadline)
{
    for (const bool reduceMotion : { true, false }) {
        SCOPED_TRACE(reduceMotion ? "still" : "with motion");
        open(reduceMotion);
        toConnectionPage();
        // Mock mode needs no input, so Add subscription moves straight to the Ready page.
        click(QStringLiteral("modeCard-mock"));
        // The dialog has no description before the Ready page.
        EXPECT_EQ(dialog->accessibleDescription(), QString());
        click(QStringLiteral("addSubscriptionButton"));
        ASSERT_EQ(text("stepText"), QStringLiteral("Step 5 of 5 · Ready"));
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, find<QPushButton>(QStringLiteral("openDashboardButton")))
            << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        EXPECT_EQ(dialog->accessibleDescription(), text("readyHeadline"));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).isEmpty());
        // Destroys the dialog, removes the created accounts and clears completion, so the next
        // iteration starts as a first run.
        dialog.reset();
        const auto created = m_store->accounts();
        for (const auto &account : created)
            m_store->remove(account);
        m_settings->setOnboardingCompleted(false);
    }
}

// With the store read-only, adding fails. The wizard stays on the connection page, shows the error
// with the focus on it in the accent colour, keeps it inside the page, and creates nothing.
TEST_F(OnboardingDialogTest, AnAccountThatCannotBeAddedIsToldBesideTheButtonWithTheFocusOnTheMessage)
{
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-mock"));
    // A fixture helper that makes the store refuse writes.
    makeStoreReadOnly(true);
    click(QStringLiteral("addSubscriptionButton"));
    EXPECT_EQ(text("stepText"), QStringLiteral("Step 4 of 5 · Choose updates"));
    auto *shown = find<SymbolLabel>(QStringLiteral("validationMessage"));
    ASSERT_NE(shown, nullptr);
    // The message includes the database's own error text inside the parentheses.
    EXPECT_EQ(shown->text(),
        QStringLiteral("We couldn\u2019t save this account locally (attempt to write a readonly database). Your setup "
                       "is still here; try again."));
    EXPECT_EQ(QApplication::focusWidget(), shown) << "the focus moves to the message, so it is read out";
    // More than twice the label's height in pixels must be near the accent colour, as counted by
    // pixelsNear with 40.
    EXPECT_GT(test::pixelsNear(shown->grab().toImage(), Palette::accent(), 40), 2 * shown->height())
        << "and is seen there";
    // In view, right above the footer with the button that was pressed.
    const QWidget *page = dialog->connectionPage();
    const QRect onPage(shown->mapTo(page, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(page->rect().contains(onPage));
    EXPECT_TRUE(m_store->accounts().empty());
    // Sets the store back to writable for the rest of the fixture's life.
    makeStoreReadOnly(false);
}

// With motion, the header and footer transitions each finish once per page change. On the Ready
// page the check mark starts below full presence, then reaches 1 and stops.
TEST_F(OnboardingDialogTest, WithMotionTheHeaderAndFooterChangeWithThePageAndTheCheckMarkGrows)
{
    open(false);
    auto *header = dialog->findChild<PageTransition *>(QStringLiteral("headerTransition"));
    auto *footer = dialog->findChild<PageTransition *>(QStringLiteral("footerTransition"));
    ASSERT_TRUE(header && footer);
    // Spies on the finished signals, since a short fade may end before the click returns.
    QSignalSpy headerFaded(header, &PageTransition::finished);
    QSignalSpy footerFaded(footer, &PageTransition::finished);
    click(QStringLiteral("startButton"));
    ASSERT_TRUE(headerFaded.count() == 1 || headerFaded.wait(3000)) << "the header changed with the page";
    ASSERT_TRUE(footerFaded.count() == 1 || footerFaded.wait(3000)) << "the footer changed with the page";

    toConnectionPage();
    auto *check = dialog->findChild<ReadyCheckMark *>(QStringLiteral("checkMark"));
    ASSERT_NE(check, nullptr);
    // From the connection page, the session's next goes to the Ready page.
    dialog->session().next();
    ASSERT_EQ(dialog->session().page(), OnboardingPage::ready);
    // Checked right after the change, before the grow animation can end.
    EXPECT_LT(check->presence(), 1.0) << "the check mark starts small and faint";
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->presence() == 1.0 && !check->isAnimating(); }, 3000));
}

// With reduced motion, the header and footer transitions are not running after a page change, and
// the check mark is fully present at once.
TEST_F(OnboardingDialogTest, ReducedMotionChangesHeaderFooterAndCheckMarkAtOnce)
{
    open(true);
    click(QStringLiteral("startButton"));
    EXPECT_FALSE(dialog->findChild<PageTransition *>(QStringLiteral("headerTransition"))->isRunning());
    EXPECT_FALSE(dialog->findChild<PageTransition *>(QStringLiteral("footerTransition"))->isRunning());
    toConnectionPage();
    dialog->session().next();
    ASSERT_EQ(dialog->session().page(), OnboardingPage::ready);
    auto *check = dialog->findChild<ReadyCheckMark *>(QStringLiteral("checkMark"));
    EXPECT_EQ(check->presence(), 1.0);
    EXPECT_FALSE(check->isAnimating());
}

// The key field's mask uses small bullets: the dark band in a rendering of the field must be no
// taller than a third of its hinted height.
TEST_F(OnboardingDialogTest, KeyFieldMasksWithSmallBullets)
{
    open();
    toConnectionPage();
    click(QStringLiteral("modeCard-apiKey"));
    auto *key = find<QLineEdit>(QStringLiteral("keyField"));
    key->setText(QStringLiteral("sk-secret"));
    // The third of the size-hint height is the bound for the tallest dark band.
    EXPECT_LE(test::darkBandHeight(test::render(key, 300), 4), key->sizeHint().height() / 3);
}

} // namespace
} // namespace tallyvane
