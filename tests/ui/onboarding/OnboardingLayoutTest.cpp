// The wizard's layout in a real dialog on the offscreen platform: parts that keep their room at every window size the
// sheet allows, a visible keyboard position on every control, and messages that scroll into view.
#include "platform/UserSettings.h"
#include "support/FixedClock.h"
#include "ui/onboarding/ConnectionPage.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "ui/onboarding/ProviderChoiceCard.h"
#include "ui/onboarding/ScrollingPage.h"
#include "ui/theme/Metrics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

// The same fixed instant as the gallery test, so anything drawn from the clock is the same in
// every run.
constexpr Instant kNow = 762523200.0;

// Each test starts with a shown, active dialog on its first page, backed by settings kept in a
// fresh temporary folder.
class OnboardingLayoutTest : public ::testing::Test {
protected:
    OnboardingLayoutTest()
        : settings(directory.filePath(QStringLiteral("settings.ini")))
    {
        OnboardingSession::Callbacks callbacks { .onCreateAccount
            = [](const OnboardingDraft &, QString &) { return true; },
            .onExploreSample = {},
            .onFinish = {},
            .dismiss = {} };
        OnboardingSession::Context context { .existingLabels = { QStringLiteral("Claude · Work") },
            .labelExists = {},
            .clock = std::make_shared<FixedClock>(kNow),
            .connector = ConnectionTest::openAIConnector() };
        dialog = std::make_unique<OnboardingDialog>(settings, callbacks, context,
            OnboardingDialog::Options { .reduceMotion = true, .clipboard = nullptr, .mayDismiss = {} });
        dialog->show();
        dialog->activateWindow();
        // Focus requests only take effect in an active window, and the focus tests below depend on
        // them.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    OnboardingSession &session() { return dialog->session(); }

    void settle()
    {
        // The session defers its view update and focus moves by one turn of the event loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    // Follows the gallery's path to the connection page, then settles so that page's widgets are
    // laid out before a test measures them.
    void toConnection(AIProvider provider)
    {
        session().startSetup();
        session().selectProvider(provider);
        session().next();
        session().setLabel(QStringLiteral("Team"));
        session().next();
        settle();
    }

    // findChildren can return widgets that are hidden, such as those on pages not shown, so only
    // the first one visible within the dialog counts. Returning null after recording a failure
    // lets the caller's ASSERT stop the test.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *candidate : dialog->findChildren<T *>(name)) {
            if (candidate->isVisibleTo(dialog.get()))
                return candidate;
        }
        ADD_FAILURE() << "no visible " << name.toStdString();
        return nullptr;
    }

    // Widgets under different parents are compared by mapping each one's top-left corner into the
    // dialog's coordinates.
    QRect inDialog(const QWidget *widget) const
    {
        return QRect(widget->mapTo(dialog.get(), QPoint(0, 0)), widget->size());
    }

    // Every control Tab can reach on the page now shown.
    QList<QWidget *> tabStops() const
    {
        QList<QWidget *> stops;
        for (QWidget *widget : dialog->findChildren<QWidget *>()) {
            // A widget with a focus proxy is skipped because Tab gives the keyboard to the proxy
            // instead.
            if (widget->isVisibleTo(dialog.get()) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
                && !widget->focusProxy())
                stops.append(widget);
        }
        return stops;
    }

    // Declared before settings, so the folder exists when settings is built from its path; members
    // are initialized in declaration order.
    QTemporaryDir directory;
    UserSettings settings;
    std::unique_ptr<OnboardingDialog> dialog;
};

TEST_F(OnboardingLayoutTest, ProviderCardsNeverOverlapAtAnyWindowSize)
{
    session().startSetup();
    // The dialog's own size, then a wide and short window, a narrow and tall one, and a large one.
    const QList<QSize> sizes { QSize(OnboardingDialog::kWidth, OnboardingDialog::kHeight), QSize(1100, 570),
        QSize(760, 860), QSize(1400, 900) };
    for (const QSize size : sizes) {
        dialog->resize(size);
        // Every provider is selected in turn, because the selection can change what the cards show
        // and how much room they need.
        for (const AIProvider provider : allCases<AIProvider>()) {
            session().selectProvider(provider);
            settle();
            const QList<ProviderChoiceCard *> cards = dialog->findChildren<ProviderChoiceCard *>();
            ASSERT_EQ(cards.size(), 4);
            int bottom = 0;
            for (ProviderChoiceCard *card : cards) {
                const std::string where = card->objectName().toStdString() + " at " + std::to_string(size.width()) + "x"
                    + std::to_string(size.height());
                EXPECT_GE(card->height(), card->minimumSizeHint().height()) << where;
                EXPECT_GE(card->height(), ProviderChoiceCard::kMinimumHeight) << where;
                for (ProviderChoiceCard *other : cards) {
                    if (other != card) {
                        // Each pair is checked from both sides; any overlap of the two rectangles
                        // in dialog coordinates fails.
                        EXPECT_FALSE(inDialog(card).intersects(inDialog(other)))
                            << where << " overlaps " << other->objectName().toStdString();
                    }
                }
                // The lowest card edge seen so far; the note must start below it.
                bottom = std::max(bottom, inDialog(card).bottom());
            }
            const QWidget *note = shown(QStringLiteral("providerNote"));
            ASSERT_NE(note, nullptr);
            EXPECT_GT(inDialog(note).top(), bottom) << "the note stays below the cards";
        }
    }
}

TEST_F(OnboardingLayoutTest, EveryControlShowsWhenItHasTheKeyboard)
{
    // The steps carry on from one page to the next: each arrange starts from the state the one
    // before it left. "connection, manual" relies on "connection, key" having reached the
    // connection page, so reordering the list breaks it.
    struct Page {
        const char *name;
        std::function<void()> arrange;
    };
    const std::vector<Page> pages {
        { "welcome", [] {} },
        { "provider", [this] { session().startSetup(); } },
        { "name",
            [this] {
                // The session is already on the provider page from the step before.
                session().selectProvider(AIProvider::anthropic);
                session().next();
                session().setLabel(QStringLiteral("claude · work"));
            } },
        { "connection, key",
            [this] {
                toConnection(AIProvider::openAI);
                session().selectConnectionMode(ConnectionMode::apiKey);
                session().setApiKey(QStringLiteral("sk-admin-1"));
            } },
        { "connection, manual",
            [this] {
                session().selectConnectionMode(ConnectionMode::manual);
                session().setManualText(OnboardingFocusField::shortUsed, QStringLiteral("120"));
                session().setManualText(OnboardingFocusField::shortLimit, QStringLiteral("100"));
                session().setResetMode(OnboardingSession::Window::weekly, OnboardingResetMode::setTime);
                session().setResetDate(OnboardingSession::Window::weekly, kNow - 60);
            } },
        { "ready",
            [this] {
                // The mock mode lets next() reach the last page without any typed values.
                session().selectConnectionMode(ConnectionMode::mock);
                session().next();
            } },
    };
    // What Tab does to the window (the style draws some focus frames only after keyboard navigation).
    dialog->setAttribute(Qt::WA_KeyboardFocusChange);
    for (const Page &page : pages) {
        page.arrange();
        settle();
        const QList<QWidget *> stops = tabStops();
        EXPECT_GE(stops.size(), 2) << page.name;
        for (QWidget *widget : stops) {
            const std::string what = std::string(page.name) + ": " + widget->metaObject()->className() + " "
                + widget->objectName().toStdString();
            // Each control is grabbed first without the keyboard and then with it; identical
            // pictures mean no visible sign of focus.
            widget->clearFocus();
            settle();
            const QImage idle = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            settle();
            // If the control refuses focus, comparing the two pictures would prove nothing, so the
            // test stops here.
            ASSERT_TRUE(widget->hasFocus()) << what;
            EXPECT_NE(widget->grab().toImage(), idle) << what << " looks the same with and without the keyboard";
        }
    }
}

TEST_F(OnboardingLayoutTest, AHintOpenedAtTheBottomOfTheWindowComesIntoView)
{
    session().startSetup();
    settle();
    // The disclosure sits near the bottom of the provider page, so opening it puts the hint below
    // what the window shows.
    auto *disclosure = shown<QAbstractButton>(QStringLiteral("notSureDisclosure"));
    ASSERT_NE(disclosure, nullptr);
    disclosure->setFocus(Qt::TabFocusReason);
    settle();
    // Space, not click(), goes the way a keyboard user opens the disclosure.
    QTest::keyClick(disclosure, Qt::Key_Space);
    settle();
    QWidget *hint = shown(QStringLiteral("notSureHint"));
    ASSERT_NE(hint, nullptr);
    ScrollingPage *page = nullptr;
    // Walks up the parent chain to the nearest ScrollingPage that holds the hint.
    for (QWidget *ancestor = hint; ancestor && !page; ancestor = ancestor->parentWidget())
        page = qobject_cast<ScrollingPage *>(ancestor);
    ASSERT_NE(page, nullptr);
    // The hint's whole rectangle must fit inside the viewport, not only part of it.
    EXPECT_TRUE(page->viewport()->rect().contains(QRect(hint->mapTo(page->viewport(), QPoint(0, 0)), hint->size())));
}

TEST_F(OnboardingLayoutTest, APageShownAgainStartsAtItsTopWithTheHintClosed)
{
    // As after "Add another subscription": the keyboard is on the footer, not on the page left behind.
    session().startSetup();
    settle();
    // Focus on the footer, so the page being left does not hold the keyboard when it hides.
    shown(QStringLiteral("continueButton"))->setFocus(Qt::TabFocusReason);
    auto *disclosure = shown<QAbstractButton>(QStringLiteral("notSureDisclosure"));
    ASSERT_NE(disclosure, nullptr);
    disclosure->click();
    settle();
    ScrollingPage *page = nullptr;
    for (QWidget *ancestor = disclosure; ancestor && !page; ancestor = ancestor->parentWidget())
        page = qobject_cast<ScrollingPage *>(ancestor);
    ASSERT_NE(page, nullptr);
    // Scrolled to the bottom with the hint open; the next assert makes sure the page could scroll
    // at all, or the check after back() would prove nothing.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    ASSERT_GT(page->verticalScrollBar()->value(), 0);

    session().next();
    settle();
    // The footer takes the keyboard again before back(), as it would when a user presses the
    // footer's button.
    shown(QStringLiteral("continueButton"))->setFocus(Qt::TabFocusReason);
    session().back();
    settle();
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(disclosure->isChecked());
    // findChild rather than shown(), because the hint is expected to be hidden and shown() would
    // record a failure.
    EXPECT_FALSE(dialog->findChild<QWidget *>(QStringLiteral("notSureHint"))->isVisibleTo(dialog.get()));
}

TEST_F(OnboardingLayoutTest, ManualSetupFromTheKeyBlockKeepsTheKeyboardOnThePage)
{
    toConnection(AIProvider::openAI);
    session().selectConnectionMode(ConnectionMode::apiKey);
    settle();
    // The button inside the key block that switches to manual entry.
    auto *manual = shown<QPushButton>(QStringLiteral("manualInsteadButton"));
    ASSERT_NE(manual, nullptr);
    manual->setFocus(Qt::TabFocusReason);
    QTest::keyClick(manual, Qt::Key_Space);
    settle();
    EXPECT_EQ(session().fields().connectionMode, ConnectionMode::manual);
    // The keyboard lands on the manual mode card, which is on the same page, not in the footer.
    EXPECT_EQ(QApplication::focusWidget(), shown(QStringLiteral("modeCard-manual")));
}

TEST_F(OnboardingLayoutTest, ButtonsLeaveRoomAroundTheirTitles)
{
    struct Case {
        const char *button;
        std::function<void()> arrange;
        int height = 0;
    };
    // The cases also run in order; the pasteButton case reaches the connection page and the
    // addAnotherButton case goes on from it to the last page. Only the welcome buttons ask for a
    // minimum height; the rest keep 0, which any height meets.
    const std::vector<Case> cases {
        { "sampleButton", [] {}, OnboardingButtons::kLargeControlHeight },
        { "startButton", [] {}, OnboardingButtons::kLargeControlHeight },
        { "pasteButton",
            [this] {
                toConnection(AIProvider::openAI);
                session().selectConnectionMode(ConnectionMode::apiKey);
            } },
        { "addAnotherButton",
            [this] {
                session().selectConnectionMode(ConnectionMode::mock);
                session().next();
            } },
    };
    for (const Case &c : cases) {
        c.arrange();
        settle();
        auto *button = shown<QPushButton>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        const QFontMetrics metrics = button->fontMetrics();
        // A title written "A && B" is drawn as "A & B", so it is measured as drawn.
        const QString title = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        // At least 20 pixels of width beyond the title: a title 100 pixels wide needs a button at
        // least 120 wide.
        EXPECT_GE(button->width() - metrics.horizontalAdvance(title), 20) << c.button;
        EXPECT_GE(button->height() - metrics.height(), 8) << c.button;
        EXPECT_GE(button->height(), c.height) << c.button;
    }
}

TEST_F(OnboardingLayoutTest, KeyButtonsStayTogetherAtTheLeadingEdge)
{
    toConnection(AIProvider::openAI);
    session().selectConnectionMode(ConnectionMode::apiKey);
    session().setApiKey(QStringLiteral("sk-admin-1"));
    settle();
    QWidget *block = shown(QStringLiteral("keyBlock"));
    auto *paste = shown<QPushButton>(QStringLiteral("pasteButton"));
    auto *test = shown<QPushButton>(QStringLiteral("testButton"));
    auto *field = shown(QStringLiteral("keyField"));
    ASSERT_TRUE(block && paste && test && field);
    // The paste button's left edge lines up with the field's left edge in the key block's
    // coordinates.
    EXPECT_EQ(paste->mapTo(block, QPoint(0, 0)).x(), field->mapTo(block, QPoint(0, 0)).x());
    // The gap between the paste button's right edge and the test button's left edge is at most two
    // line spacings.
    EXPECT_LE(test->x() - (paste->x() + paste->width()), 2 * Metrics::kLineSpacing);
}

TEST_F(OnboardingLayoutTest, DuplicateWarningStaysOnOneLineBesideItsButton)
{
    session().startSetup();
    session().selectProvider(AIProvider::anthropic);
    session().next();
    // Differs from the context's existing label only in letter case, which brings up the duplicate
    // row.
    session().setLabel(QStringLiteral("claude · work"));
    settle();
    QWidget *row = shown(QStringLiteral("duplicateRow"));
    ASSERT_NE(row, nullptr);
    auto *text = row->findChild<QLabel *>(QStringLiteral("text"));
    auto *button = row->findChild<QPushButton *>(QStringLiteral("useAnywayButton"));
    ASSERT_TRUE(text && button);
    // Less than two line spacings tall means the text did not wrap, and a width at least its
    // advance means it is not cut off.
    EXPECT_LT(text->height(), 2 * text->fontMetrics().lineSpacing());
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
    // The button starts at or right of the text's right edge, in the row's coordinates.
    EXPECT_GE(button->x(), text->mapTo(row, QPoint(text->width(), 0)).x());
}

TEST_F(OnboardingLayoutTest, AFailedPageShowsItsMessageAndTheFieldToFix)
{
    // Unlike the gallery's manual case, the short limit is left empty here.
    toConnection(AIProvider::anthropic);
    session().selectConnectionMode(ConnectionMode::manual);
    session().setManualText(OnboardingFocusField::shortUsed, QStringLiteral("30"));
    session().setManualText(OnboardingFocusField::weeklyUsed, QStringLiteral("520"));
    session().setManualText(OnboardingFocusField::weeklyLimit, QStringLiteral("500"));
    session().setResetMode(OnboardingSession::Window::current, OnboardingResetMode::setTime);
    session().setResetDate(OnboardingSession::Window::current, kNow - 3600);
    settle();
    auto *page = dialog->connectionPage()->findChild<ScrollingPage *>();
    ASSERT_NE(page, nullptr);
    // If the page fitted the window the message would always be in view, and the test would prove
    // nothing.
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0) << "the page must be taller than the window for this test";
    // Starting at the top means any scroll to the message comes from the page itself.
    page->verticalScrollBar()->setValue(0);

    session().next();
    settle();
    QWidget *message = shown(QStringLiteral("validationMessage"));
    ASSERT_NE(message, nullptr);
    const QRect visible = page->viewport()->rect();
    EXPECT_TRUE(visible.contains(QRect(message->mapTo(page->viewport(), QPoint(0, 0)), message->size())));
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // After the failed next() the keyboard must be on the short-used field, and that field must be
    // at least partly in view.
    EXPECT_EQ(focused, dialog->connectionPage()->field(OnboardingFocusField::shortUsed));
    EXPECT_TRUE(visible.intersects(QRect(focused->mapTo(page->viewport(), QPoint(0, 0)), focused->size())));
}

TEST_F(OnboardingLayoutTest, TheKeyboardReachesTheTopAndBottomOfAScrollingPage)
{
    toConnection(AIProvider::anthropic);
    session().selectConnectionMode(ConnectionMode::manual);
    settle();
    auto *page = dialog->connectionPage()->findChild<ScrollingPage *>();
    ASSERT_NE(page, nullptr);
    // The scrolling page takes no focus itself, so Tab never stops on it.
    EXPECT_EQ(page->focusPolicy(), Qt::NoFocus) << "no stop that shows nothing";
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    QList<QWidget *> inPage;
    for (QWidget *stop : tabStops()) {
        if (page->isAncestorOf(stop))
            inPage.append(stop);
    }
    ASSERT_GE(inPage.size(), 2);
    // The last control of the page in Tab order brings the lines under it; the first brings back the heading.
    QWidget *first = page->widget()->nextInFocusChain();
    while (!inPage.contains(first))
        first = first->nextInFocusChain();
    QWidget *last = first;
    // Keeps walking while the chain stays inside the page, remembering the last reachable control.
    for (QWidget *next = first->nextInFocusChain(); page->isAncestorOf(next); next = next->nextInFocusChain()) {
        if (inPage.contains(next))
            last = next;
    }
    // Tab onto the last control must scroll to the bottom, and Backtab onto the first must scroll
    // back to the top.
    last->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    first->setFocus(Qt::BacktabFocusReason);
    settle();
    EXPECT_EQ(bar->value(), bar->minimum());
}

} // namespace
} // namespace tallyvane
