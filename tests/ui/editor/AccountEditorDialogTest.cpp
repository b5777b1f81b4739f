/*
 * Widget tests for AccountEditorDialog. They run against the AppFixture's store, settings, secrets
 * and clock, and against a local HttpTestServer that answers OpenAI connection checks. Each test
 * opens a dialog over a fresh AccountEditorSession, either for a new account or for one stored
 * beforehand. It then finds children by object name, clicks or types into them, and checks what is
 * shown, what the session's form holds, what was stored and how QAccessible reads the controls.
 * Replies on the usage path are set per test and may be delayed, which holds a check in progress
 * while the test looks at the dialog.
 */
#include "ui/editor/AccountEditorDialog.h"

#include "ui/UiTestSupport.h"

#include "support/AppFixture.h"
#include "support/HttpTestServer.h"
#include "ui/components/CollapsibleGroup.h"
#include "ui/editor/EditorTile.h"
#include "ui/theme/Palette.h"
#include "workspace/UrlOpener.h"
#include "workspace/editor/AccountEditPlan.h"
#include "workspace/editor/AccountEditorSession.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <set>
#include <string_view>
#include <utility>

namespace tallyvane::test {
namespace {

using Reply = HttpTestServer::Reply;

// Every server reply in these tests is registered on this path. ButtonsWaitWhileATestRuns waits
// until a request reaches it, which shows that a running check asks this path.
constexpr const char *kUsagePath = "/v1/organization/usage/completions";

// Its open does nothing, so no dialog action under test can launch a URL.
class NoUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &) override { }
};

class AccountEditorDialogTest : public AppFixture {
protected:
    // A server that could not listen fails the test here, before any check reaches it.
    void SetUp() override { ASSERT_TRUE(m_server.isListening()); }

    // Builds a ProviderContext that points OpenAI at the test server and uses the fixture clock
    // and the given request timeout. The session also gets the fixture's store and settings.
    // Without an id the dialog is for a new account; with one it edits that stored account. The
    // dialog takes ownership of the session through the unique_ptr.
    std::unique_ptr<AccountEditorDialog> open(std::optional<QUuid> id = std::nullopt,
        std::chrono::milliseconds requestTimeout = ProviderContext::kRequestTimeout)
    {
        ProviderContext context;
        context.clock = m_clock;
        context.openAIBaseUrl = m_server.baseUrl();
        context.requestTimeout = requestTimeout;
        return std::make_unique<AccountEditorDialog>(std::make_unique<AccountEditorSession>(*m_store, *m_settings,
            m_clock, id, std::make_shared<NoUrlOpener>(), ConnectionTest::openAIConnector(context)));
    }

    // Stores an account labelled "Work" with the given provider, mode and kind and with sample
    // data off, so tests have a known label to read back.
    std::shared_ptr<ProviderAccount> addEdited(AIProvider provider, ConnectionMode mode, AccountKind kind)
    {
        return AppFixture::addAccount(account(provider).label(u"Work"_qs).mode(mode).kind(kind).sample(false));
    }

    // Counts only what a fresh read of storage returns, so an account counts only once it has
    // really been saved.
    size_t storedCount() { return reopenedAccounts().size(); }

    // A missing button fails through child() and then through ASSERT_TRUE. The ASSERT returns from
    // this helper only, so the calling test carries on after the failure.
    static void click(const QWidget *dialog, const QString &name)
    {
        auto *button = child<QAbstractButton>(dialog, name);
        ASSERT_TRUE(button);
        button->click();
    }

    HttpTestServer m_server;
};

TEST_F(AccountEditorDialogTest, NewAccountOpensInSampleMode)
{
    // A new account starts on the OpenAI tile with sample data: both groups are closed, no error
    // shows, there is no sign-out or page refresh, and Save is the default button.
    const auto dialog = open();
    EXPECT_EQ(labelText(dialog.get(), u"editorTitle"_qs), u"Add Account"_qs);
    EXPECT_EQ(dialog->windowTitle(), u"Add Account"_qs);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(child<EditorTile>(dialog.get(), u"providerTile.openai"_qs)->isChecked());
    EXPECT_FALSE(child<EditorTile>(dialog.get(), u"providerTile.anthropic"_qs)->isChecked());
    EXPECT_FALSE(child<EditorTile>(dialog.get(), u"providerPageTile"_qs)->isChecked());
    EXPECT_FALSE(child<EditorTile>(dialog.get(), u"secondAuthTile"_qs)->isChecked());
    EXPECT_FALSE(shown(dialog.get(), u"manualAllowanceSection"_qs));
    EXPECT_FALSE(child<CollapsibleGroup>(dialog.get(), u"advancedDetailsGroup"_qs)->isExpanded());
    EXPECT_FALSE(child<CollapsibleGroup>(dialog.get(), u"budgetsGroup"_qs)->isExpanded());
    EXPECT_FALSE(shown(dialog.get(), u"errorRow"_qs));
    EXPECT_EQ(child<QLineEdit>(dialog.get(), u"identityField"_qs)->placeholderText(), u"Login or workspace note"_qs);
    EXPECT_TRUE(shown(dialog.get(), u"sampleDataToggle"_qs));
    EXPECT_TRUE(shown(dialog.get(), u"securityNote"_qs));
    EXPECT_FALSE(shown(dialog.get(), u"logoutButton"_qs));
    EXPECT_FALSE(shown(dialog.get(), u"pageRefreshButton"_qs));
    EXPECT_TRUE(child<QPushButton>(dialog.get(), u"saveButton"_qs)->isDefault());
}

TEST_F(AccountEditorDialogTest, TheScrollAreaIsNoTabStop)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    const auto dialog = open(account->id());
    dialog->show();
    auto *scroll = child<QScrollArea>(dialog.get(), u"editorScroll"_qs);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->focusPolicy() & Qt::TabFocus);
    // Tab still walks the fields inside it.
    int stops = 0;
    // Walks the focus chain once around, from the area back to it, and counts the visible tab
    // stops inside the area.
    for (QWidget *widget = scroll->nextInFocusChain(); widget != scroll; widget = widget->nextInFocusChain()) {
        if (scroll->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(dialog.get()))
            ++stops;
    }
    EXPECT_GT(stops, 0);
}

TEST_F(AccountEditorDialogTest, TheWheelOverADatePickerWithoutTheFocusLeavesItsValue)
{
    const auto account = addEdited(AIProvider::anthropic, ConnectionMode::manual, AccountKind::consumer);
    const auto dialog = open(account->id());
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Turning the reset on enables and shows the date picker that the wheel is turned over.
    click(dialog.get(), u"shortTermHasReset"_qs);
    auto *reset = child<QDateTimeEdit>(dialog.get(), u"shortTermReset"_qs);
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isEnabled() && reset->isVisibleTo(dialog.get()));
    // True when the picker kept the wheel for itself.
    const auto turnWheel = [reset] {
        const QPointF at(reset->width() / 2.0, reset->height() / 2.0);
        // The event goes straight to the picker, and a delta of 120 is one notch. isAccepted tells
        // whether the picker kept the event or left it for the form under it.
        QWheelEvent wheel(at, reset->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(reset, &wheel);
        return wheel.isAccepted();
    };
    const QDateTime before = reset->dateTime();
    EXPECT_FALSE(turnWheel()) << "left to the form under the pointer, which scrolls";
    EXPECT_EQ(reset->dateTime(), before);
    // Clicking gives the picker the focus, and from then on the same notch changes its date.
    reset->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(reset->hasFocus());
    EXPECT_TRUE(turnWheel());
    EXPECT_NE(reset->dateTime(), before) << "a picker the user chose takes the wheel";
}

TEST_F(AccountEditorDialogTest, ExistingAccountShowsEditAndItsKind)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    // Editing shows "Edit Account", the stored label, the sign-out and key refresh buttons, and an
    // empty key field whose placeholder takes the key's place.
    const auto dialog = open(account->id());
    EXPECT_EQ(labelText(dialog.get(), u"editorTitle"_qs), u"Edit Account"_qs);
    EXPECT_EQ(child<QLineEdit>(dialog.get(), u"identityField"_qs)->placeholderText(), u"Project ID (optional)"_qs);
    EXPECT_EQ(child<QLineEdit>(dialog.get(), u"accountLabelField"_qs)->text(), u"Work"_qs);
    EXPECT_TRUE(shown(dialog.get(), u"logoutButton"_qs));
    EXPECT_TRUE(shown(dialog.get(), u"keyRefreshButton"_qs));
    EXPECT_EQ(child<QLineEdit>(dialog.get(), u"apiKeyField"_qs)->text(), QString());
    EXPECT_EQ(child<QLineEdit>(dialog.get(), u"apiKeyField"_qs)->placeholderText(),
        u"API key (saved in the system keychain)"_qs);
}

// One row per connection mode: whether the page panel, the key panel, the manual section and the
// sample toggle show, and which title the second auth tile carries in that mode.
struct ModeCase {
    const char *name;
    AIProvider provider;
    ConnectionMode mode;
    bool pagePanel;
    bool keyPanel;
    bool manual;
    bool sample;
    const char16_t *secondTile;
};

class AccountEditorDialogModes : public AccountEditorDialogTest, public ::testing::WithParamInterface<ModeCase> { };

TEST_P(AccountEditorDialogModes, ShowTheSectionsOfTheMode)
{
    const ModeCase &c = GetParam();
    const auto account = addEdited(c.provider, c.mode, AccountKind::consumer);
    const auto dialog = open(account->id());
    // Each panel is read with shown(), which fails the test if the child is missing, so every mode
    // must build all of them.
    EXPECT_EQ(shown(dialog.get(), u"providerPagePanel"_qs), c.pagePanel) << c.name;
    EXPECT_EQ(shown(dialog.get(), u"apiKeyPanel"_qs), c.keyPanel) << c.name;
    EXPECT_EQ(shown(dialog.get(), u"manualAllowanceSection"_qs), c.manual) << c.name;
    EXPECT_EQ(shown(dialog.get(), u"sampleDataToggle"_qs), c.sample) << c.name;
    const auto *second = child<EditorTile>(dialog.get(), u"secondAuthTile"_qs);
    EXPECT_EQ(second->input().title, QString::fromUtf16(c.secondTile)) << c.name;
    // The page tile is checked exactly when its panel shows, so the tile and the panel never
    // disagree.
    EXPECT_EQ(child<EditorTile>(dialog.get(), u"providerPageTile"_qs)->isChecked(), c.pagePanel) << c.name;
}

// Each instance is named from its case, for example
// Modes/AccountEditorDialogModes.ShowTheSectionsOfTheMode/key.
INSTANTIATE_TEST_SUITE_P(Modes, AccountEditorDialogModes,
    ::testing::Values(
        ModeCase { "mock", AIProvider::openAI, ConnectionMode::mock, false, false, false, true, u"Official API key" },
        ModeCase {
            "manual", AIProvider::anthropic, ConnectionMode::manual, false, false, true, false, u"Manual tracking" },
        ModeCase { "key", AIProvider::openAI, ConnectionMode::apiKey, false, true, false, false, u"Official API key" },
        ModeCase {
            "page", AIProvider::gemini, ConnectionMode::browser, true, false, false, false, u"Manual tracking" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountEditorDialogTest, ProviderTileMovesTheKeyModeToManual)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::consumer);
    const auto dialog = open(account->id());
    // Moving from OpenAI with a key to Claude switches to manual tracking: the second tile becomes
    // checked and the manual section shows, with five units in its picker.
    click(dialog.get(), u"providerTile.anthropic"_qs);
    EXPECT_TRUE(child<EditorTile>(dialog.get(), u"providerTile.anthropic"_qs)->isChecked());
    EXPECT_FALSE(child<EditorTile>(dialog.get(), u"providerTile.openai"_qs)->isChecked());
    EXPECT_TRUE(shown(dialog.get(), u"manualAllowanceSection"_qs));
    EXPECT_TRUE(child<EditorTile>(dialog.get(), u"secondAuthTile"_qs)->isChecked());
    EXPECT_EQ(child<QComboBox>(dialog.get(), u"manualUnitPicker"_qs)->count(), 5);
}

// A screen reader hears the tiles as a choice of one and the two groups with their open or closed state; pressing a
// tile through it chooses, as a click does.
TEST_F(AccountEditorDialogTest, TilesReadAsRadioButtonsAndGroupsAsDisclosures)
{
    const auto dialog = open();
    // Every tile read also checks its radio button role and that it is checkable, before the
    // interface is returned for further reads.
    const auto readTile = [&](const QString &name) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(child(dialog.get(), name));
        EXPECT_EQ(read->role(), QAccessible::RadioButton) << name.toStdString();
        EXPECT_TRUE(read->state().checkable) << name.toStdString();
        return read;
    };
    EXPECT_TRUE(readTile(u"providerTile.openai"_qs)->state().checked);
    QAccessibleInterface *claude = readTile(u"providerTile.anthropic"_qs);
    EXPECT_FALSE(claude->state().checked);
    EXPECT_EQ(claude->text(QAccessible::Name), u"Claude"_qs);
    EXPECT_FALSE(readTile(u"providerPageTile"_qs)->state().checked);
    EXPECT_FALSE(readTile(u"secondAuthTile"_qs)->state().checked);

    // Pressing through the accessibility action stands for a screen reader's press. The test then
    // waits, since the checked state is only read after events have run.
    claude->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return claude->state().checked; }));
    EXPECT_FALSE(readTile(u"providerTile.openai"_qs)->state().checked);

    // Each header's expanded and collapsed states move together, and a second click leaves the
    // group closed again.
    for (const QString &name : { u"advancedDetailsGroup"_qs, u"budgetsGroup"_qs }) {
        SCOPED_TRACE(name.toStdString());
        auto *group = child<CollapsibleGroup>(dialog.get(), name);
        QAccessibleInterface *header = QAccessible::queryAccessibleInterface(group->header());
        EXPECT_EQ(header->role(), QAccessible::Button);
        EXPECT_TRUE(header->state().expandable);
        EXPECT_FALSE(header->state().expanded);
        EXPECT_TRUE(header->state().collapsed);
        group->header()->click();
        EXPECT_TRUE(header->state().expanded);
        EXPECT_FALSE(header->state().collapsed);
        group->header()->click();
        EXPECT_FALSE(header->state().expanded);
    }
}

// The provider tiles: the chosen one filled with the accent at 14 % and outlined with it at 70 %, one pixel wide; the
// others filled with the text colour at 5 % without an outline; both rounded at 12.
TEST(EditorTile, ProviderTilesDrawTheirLook)
{
    for (bool selected : { true, false }) {
        SCOPED_TRACE(selected);
        EditorTile tile({ AIProvider::anthropic, u"Claude"_qs, QString(), selected }, {});
        // Because the tile is resized first, render() keeps 180×46 (WA_Resized), so the expected
        // image below has the same size.
        tile.resize(180, 46);
        const QImage drawn = render(&tile);

        QImage expected(drawn.size(), QImage::Format_ARGB32);
        expected.fill(Palette::windowBackground());
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(
            selected ? Palette::withOpacity(Palette::accent(), 0.14) : Palette::withOpacity(Palette::text(), 0.05));
        painter.setPen(selected ? QPen(Palette::withOpacity(Palette::accent(), 0.70), 1) : QPen(Qt::NoPen));
        // The half-pixel inset puts the 1-pixel pen on whole pixels, so the outline lies exactly
        // on the outermost row and column.
        painter.drawRoundedRect(QRectF(expected.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.end();

        // The band around the edge, where no logo, title or mark is drawn.
        constexpr int kBand = 10;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const bool inBand = x < kBand || y < kBand || x >= drawn.width() - kBand || y >= drawn.height() - kBand;
                // Pixels must match exactly inside the 10-pixel band, so even a change in
                // antialiasing or in the opacity rounding fails the test.
                if (inBand && drawn.pixel(x, y) != expected.pixel(x, y))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(AccountEditorDialogTest, ErrorStaysUntilTheNextSave)
{
    const auto dialog = open();
    auto *budgets = child<QPlainTextEdit>(dialog.get(), u"budgetEditor"_qs);
    // A line the budget parser rejects makes the save fail with the plan's budget message.
    budgets->setPlainText(u"broken line"_qs);
    click(dialog.get(), u"saveButton"_qs);
    EXPECT_TRUE(shown(dialog.get(), u"errorRow"_qs));
    EXPECT_EQ(labelText(dialog.get(), u"errorMessage"_qs), AccountEditPlan::kBudgetLinesMessage);
    // Clearing the text removes the cause, yet the message stays, since it is only redone by a
    // save.
    budgets->setPlainText(QString());
    EXPECT_EQ(labelText(dialog.get(), u"errorMessage"_qs), AccountEditPlan::kBudgetLinesMessage);
    // Nothing is stored and the dialog was not accepted.
    EXPECT_EQ(storedCount(), 0u);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AccountEditorDialogTest, ReturnSaves)
{
    const auto dialog = open();
    QSignalSpy saved(dialog.get(), &AccountEditorDialog::accountSaved);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto *label = child<QLineEdit>(dialog.get(), u"accountLabelField"_qs);
    label->setFocus();
    // The new account's label field starts empty, so the typed text is exactly "Team", and that is
    // the label read back from storage.
    QTest::keyClicks(label, u"Team"_qs);
    QTest::keyClick(label, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto reopened = reopenedAccounts();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened.front()->label(), u"Team"_qs);
}

TEST_F(AccountEditorDialogTest, CancelWritesNothing)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    const ProviderAccountValues before = account->storedValues();
    const auto dialog = open(account->id());
    auto *label = child<QLineEdit>(dialog.get(), u"accountLabelField"_qs);
    label->setText(u"Changed"_qs);
    // setText does not emit textEdited, so the test emits it as typing would, to reach the
    // dialog's edit handling.
    emit label->textEdited(label->text());
    // A provider switch adds a second pending change before Cancel.
    click(dialog.get(), u"providerTile.gemini"_qs);
    click(dialog.get(), u"cancelButton"_qs);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Checked three ways: the live account, the store's pending changes and a fresh read of
    // storage.
    EXPECT_EQ(account->storedValues(), before);
    EXPECT_FALSE(m_store->hasChanges());
    EXPECT_EQ(reopenedAccounts().front()->storedValues(), before);
}

TEST_F(AccountEditorDialogTest, ButtonsWaitWhileATestRuns)
{
    // The 400 ms delay keeps the check running while the buttons are read.
    m_server.on(kUsagePath,
        Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
            .after(std::chrono::milliseconds(400)));
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    m_secrets->save(u"sk-stored"_qs, account->secretReference());
    auto dialog = open(account->id());
    click(dialog.get(), u"testConnectionButton"_qs);
    auto *test = child<QPushButton>(dialog.get(), u"testConnectionButton"_qs);
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(test->text(), u"Checking\u2026"_qs);
    // While the check runs, Test and key refresh wait, but Log out and the key field stay usable.
    EXPECT_FALSE(child<QPushButton>(dialog.get(), u"keyRefreshButton"_qs)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog.get(), u"logoutButton"_qs)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dialog.get(), u"apiKeyField"_qs)->isEnabled());
    EXPECT_EQ(labelText(dialog.get(), u"testMessage"_qs), AccountEditorSession::kCheckingMessage);
    // Closing with the check still running: its answer goes nowhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_server.requestsTo(kUsagePath).empty(); }, 10000));
    // The dialog is destroyed mid-check, and waiting 800 ms, past the 400 ms delay, lets the late
    // answer arrive with no dialog left to reach.
    dialog.reset();
    QTest::qWait(800);
}

TEST_F(AccountEditorDialogTest, TestAgainstTheServerShowsItsOutcome)
{
    // A 401 answers the first check, which shows the rejection sentence in red.
    m_server.on(kUsagePath, Reply::json(401, "{}"));
    const auto dialog = open();
    // A new account starts in sample mode; the second tile opens the key panel so a key can be
    // typed and tested.
    click(dialog.get(), u"secondAuthTile"_qs);
    auto *key = child<QLineEdit>(dialog.get(), u"apiKeyField"_qs);
    QTest::keyClicks(key, u"sk-wrong"_qs);
    click(dialog.get(), u"testConnectionButton"_qs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QPushButton>(dialog.get(), u"testConnectionButton"_qs)->isEnabled(); }, 10000));
    EXPECT_EQ(labelText(dialog.get(), u"testMessage"_qs), u"The provider rejected this credential."_qs);
    // A failed check reads as an error, a success as a note.
    const auto messageColor
        = [&dialog] { return child<QLabel>(dialog.get(), u"testMessage"_qs)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(messageColor(), Palette::red());

    // Registering a 200 on the same path makes the second click succeed, which shows the connected
    // message in the secondary text colour.
    m_server.on(kUsagePath, Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})"));
    click(dialog.get(), u"testConnectionButton"_qs);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return child<QPushButton>(dialog.get(), u"testConnectionButton"_qs)->isEnabled(); }, 10000));
    EXPECT_EQ(labelText(dialog.get(), u"testMessage"_qs), AccountEditorSession::kConnectedMessage);
    EXPECT_EQ(messageColor(), Palette::secondaryText());
    // After a success the advanced group shows the detected summary, while the plan field stays
    // hidden and its override group closed.
    child<CollapsibleGroup>(dialog.get(), u"advancedDetailsGroup"_qs)->setExpanded(true);
    EXPECT_TRUE(shown(dialog.get(), u"detectedSummary"_qs));
    EXPECT_FALSE(shown(dialog.get(), u"planField"_qs));
    EXPECT_FALSE(child<CollapsibleGroup>(dialog.get(), u"overrideGroup"_qs)->isExpanded());
}

TEST_F(AccountEditorDialogTest, LateAnswerAfterAProviderSwitchChangesNothing)
{
    // The answer is held back 300 ms, so the switch to xAI below happens while the check is still
    // pending.
    m_server.on(kUsagePath,
        Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
            .after(std::chrono::milliseconds(300)));
    const auto dialog = open();
    click(dialog.get(), u"secondAuthTile"_qs);
    QTest::keyClicks(child<QLineEdit>(dialog.get(), u"apiKeyField"_qs), u"sk-admin"_qs);
    click(dialog.get(), u"testConnectionButton"_qs);
    click(dialog.get(), u"providerTile.xai"_qs);
    // Once the session reports the check over, neither its message nor a detected summary is shown
    // for the new provider.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().form().isTestingConnection; }, 10000));
    EXPECT_FALSE(shown(dialog.get(), u"testMessage"_qs));
    EXPECT_FALSE(shown(dialog.get(), u"detectedSummary"_qs));
}

TEST_F(AccountEditorDialogTest, SignOutShowsManualModeAndItsSentence)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    m_secrets->save(u"sk-stored"_qs, account->secretReference());
    const auto dialog = open(account->id());
    // Log out deletes the stored key, leaving no secret items, and moves to manual tracking with
    // its sentence.
    click(dialog.get(), u"logoutButton"_qs);
    EXPECT_TRUE(shown(dialog.get(), u"manualAllowanceSection"_qs));
    EXPECT_FALSE(shown(dialog.get(), u"apiKeyPanel"_qs));
    EXPECT_EQ(labelText(dialog.get(), u"testMessage"_qs),
        u"Signed out. Choose Manual tracking, or reconnect the official OpenAI API key."_qs);
    EXPECT_EQ(m_secrets->itemCount(), 0);
}

TEST_F(AccountEditorDialogTest, RenewalPickerFollowsItsToggle)
{
    const auto dialog = open();
    child<CollapsibleGroup>(dialog.get(), u"advancedDetailsGroup"_qs)->setExpanded(true);
    EXPECT_FALSE(shown(dialog.get(), u"renewalRow"_qs));
    // The row follows the toggle on screen, and the session's form records the renewal date as
    // tracked.
    child<QCheckBox>(dialog.get(), u"trackRenewalToggle"_qs)->setChecked(true);
    EXPECT_TRUE(shown(dialog.get(), u"renewalRow"_qs));
    EXPECT_TRUE(dialog->session().form().hasRenewalDate);
}

// The label a screen reader names the field by, through Qt's label relation.
QString relatedTitle(QWidget *field)
{
    // The name of the first label relation; a field with no interface or no label gives an empty
    // string.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    if (!accessible)
        return {};
    const auto labels = accessible->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// Tests that type keys or read the focus need an active window. A failed wait is reported, but the
// dialog is still returned so the test can go on.
std::unique_ptr<AccountEditorDialog> shownAndActive(std::unique_ptr<AccountEditorDialog> dialog)
{
    dialog->show();
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
}

TEST_F(AccountEditorDialogTest, FailedSaveBringsItsMessageIntoViewAndSaysIt)
{
    const auto dialog = shownAndActive(open());
    // Claude and then the second tile put a new account into manual mode. "lots" is no number, so
    // the save that Return starts fails on the short-term limit.
    click(dialog.get(), u"providerTile.anthropic"_qs);
    click(dialog.get(), u"secondAuthTile"_qs);
    ASSERT_EQ(dialog->session().form().connectionMode, ConnectionMode::manual);
    auto *limit = child<QLineEdit>(dialog.get(), u"shortTermLimit"_qs);
    limit->setFocus();
    QTest::keyClicks(limit, u"lots"_qs);
    QTest::keyClick(limit, Qt::Key_Return);

    auto *message = child<QLabel>(dialog.get(), u"errorMessage"_qs);
    EXPECT_EQ(message->text(),
        u"Short-term limit and used values must be finite numbers, with a limit greater than zero. Write numbers with "
        u"a "
        u"period as the decimal mark, as in \"2.5\"."_qs);
    const auto *scroll = child<QScrollArea>(dialog.get(), u"editorScroll"_qs);
    // The whole label, from its top-left corner over its size, must fit inside the viewport.
    const QRect onScreen(message->mapTo(scroll->viewport(), QPoint(0, 0)), message->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(onScreen)) << "the message is scrolled into view";
    // The focus on the message is what a screen reader on Linux reads out; a ring shows it to the eye.
    EXPECT_EQ(QApplication::focusWidget(), message);
    // More accent pixels than twice the label's height is taken as a drawn focus ring; a label 20
    // px high needs over 40.
    EXPECT_GT(test::pixelsNear(message->grab().toImage(), Palette::accent(), 40), 2 * message->height());
}

TEST_F(AccountEditorDialogTest, EveryFieldShowsItsTitleBesideIt)
{
    // One row per field: its object name, the title expected beside it, and whether that title is
    // visible.
    struct Row {
        const char16_t *field;
        const char16_t *title; // nullptr: the field's own accessible name
        bool shownTitle = true;
    };
    const std::vector<Row> rows {
        { u"accountLabelField", u"Account label" },
        { u"apiKeyField", nullptr },
        { u"manualUnitPicker", u"Unit", false },
        { u"shortTermLimit", u"Limit" },
        { u"shortTermUsed", u"Used" },
        { u"weeklyLimit", u"Limit" },
        { u"weeklyUsed", u"Used" },
        { u"shortTermReset", u"Reset time" },
        { u"identityField", u"Login or workspace note" },
        { u"modelScopeField", u"Primary model scope (optional)" },
        { u"agentScopeField", u"Agent / API key scope (optional)" },
        { u"agentCountField", u"Agents using this account" },
        { u"rosterField", u"Agent roster (optional)" },
        { u"renewalPicker", u"Renews" },
        { u"planField", u"Plan / project override (optional)" },
    };
    // Manual mode and key mode together show every field. checked collects each field found
    // visible, so the count at the end proves every row was seen in at least one mode.
    std::set<QString> checked;
    for (const ConnectionMode mode : { ConnectionMode::manual, ConnectionMode::apiKey }) {
        const auto account = addEdited(AIProvider::openAI, mode, AccountKind::consumer);
        const auto dialog = shownAndActive(open(account->id()));
        child<CollapsibleGroup>(dialog.get(), u"advancedDetailsGroup"_qs)->setExpanded(true);
        child<QCheckBox>(dialog.get(), u"trackRenewalToggle"_qs)->setChecked(true);
        child<QCheckBox>(dialog.get(), u"shortTermHasReset"_qs)->setChecked(true);
        // Runs the pending layout requests after the expand and the toggles, so the visibility
        // read below is current.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const Row &row : rows) {
            auto *field = child(dialog.get(), QString::fromUtf16(row.field));
            if (!field || !field->isVisibleTo(dialog.get()))
                continue;
            checked.insert(field->objectName());
            const QString title = row.title ? QString::fromUtf16(row.title) : field->accessibleName();
            QLabel *shownTitle = nullptr;
            // The shown title is the field's sibling label whose buddy is the field; if several
            // qualify, the last one wins.
            for (QLabel *label : field->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                if (label->buddy() == field)
                    shownTitle = label;
            }
            ASSERT_TRUE(shownTitle) << field->objectName().toStdString();
            EXPECT_EQ(shownTitle->text(), title) << field->objectName().toStdString();
            // The unit picker's title label is its buddy and names it, yet it stays hidden, as its
            // row's false says.
            EXPECT_EQ(shownTitle->isVisibleTo(dialog.get()), row.shownTitle) << field->objectName().toStdString();
            EXPECT_EQ(relatedTitle(field), title) << field->objectName().toStdString();
        }
        if (mode == ConnectionMode::manual) {
            // Limit comes before Used in each window.
            EXPECT_LT(child(dialog.get(), u"shortTermLimit"_qs)->x(), child(dialog.get(), u"shortTermUsed"_qs)->x());
            // The picker is named by its title, not by the unit it shows.
            auto *unit = QAccessible::queryAccessibleInterface(child(dialog.get(), u"manualUnitPicker"_qs));
            EXPECT_EQ(unit->text(QAccessible::Name), u"Unit"_qs);
        }
    }
    EXPECT_EQ(checked.size(), rows.size());
}

TEST_F(AccountEditorDialogTest, TheUnitPickerIsReadWithEachChoice)
{
    const auto account = addEdited(AIProvider::anthropic, ConnectionMode::manual, AccountKind::consumer);
    const auto dialog = shownAndActive(open(account->id()));
    auto *picker = child<QComboBox>(dialog.get(), u"manualUnitPicker"_qs);
    ASSERT_NE(picker, nullptr);
    test::expectPickerReads(picker, u"Unit"_qs, picker->currentText());
    // End moves to the last unit, which must differ from the starting one, and the reader's value,
    // text and selected item must follow.
    const int last = picker->count() - 1;
    ASSERT_NE(picker->currentIndex(), last);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_End);
    ASSERT_EQ(picker->currentIndex(), last);
    test::expectPickerReads(picker, u"Unit"_qs, picker->itemText(last));
}

// The form is longer than the dialog: whatever the focus goes to is scrolled into view, and every control is named.
TEST_F(AccountEditorDialogTest, TheFocusedFieldIsScrolledIntoViewAndEveryControlHasAName)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::manual, AccountKind::consumer);
    const auto dialog = shownAndActive(open(account->id()));
    child<CollapsibleGroup>(dialog.get(), u"advancedDetailsGroup"_qs)->setExpanded(true);
    child<CollapsibleGroup>(dialog.get(), u"budgetsGroup"_qs)->setExpanded(true);
    // The minimum width and a height of 420 px, with both groups open, make the form taller than
    // its view, which expectFocusScrolledIntoView requires.
    dialog->resize(dialog->minimumSizeHint().width(), 420);
    QCoreApplication::processEvents();
    test::expectFocusScrolledIntoView(child<QScrollArea>(dialog.get(), u"editorScroll"_qs));
    EXPECT_EQ(test::unnamedControls(dialog.get()), QStringList());
    // Joined into one string, so a failure lists every offender at once.
    EXPECT_EQ(test::controlsDescribedByTheirName(dialog.get()).join(u'|').toStdString(), "");
}

// Return presses the push button or disclosure that has the focus, as this desktop's dialogs do; from a field, a
// check box or a tile it saves, also after the focus passed Cancel.
TEST_F(AccountEditorDialogTest, ReturnPressesTheFocusedButtonAndSavesFromAnywhereElse)
{
    // Where the focus goes, whether Return saves, and which group it opens.
    struct Case {
        const char *focus;
        bool saves;
        // The disclosure the focused header opens; empty for others.
        const char *opens;
    };
    const Case cases[] = {
        { "cancelButton", false, "" },
        { "advancedDetailsGroup", false, "advancedDetailsGroup" },
        { "budgetsGroup", false, "budgetsGroup" },
        { "saveButton", true, "" },
        { "accountLabelField", true, "" },
        { "sampleDataToggle", true, "" },
        { "providerTile.anthropic", true, "" },
    };
    // A fresh dialog for each case; the stored count taken first shows whether this case saved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focus);
        const size_t before = storedCount();
        const auto dialog = shownAndActive(open());
        QSignalSpy saved(dialog.get(), &AccountEditorDialog::accountSaved);
        // The starting focus is the new account's label field, so typing "Team" gives the account
        // something to save.
        QTest::keyClicks(QApplication::focusWidget(), u"Team"_qs);
        QWidget *focus = child(dialog.get(), QString::fromLatin1(c.focus));
        // For a group, the header is what takes the focus and the Return.
        if (auto *group = qobject_cast<CollapsibleGroup *>(focus))
            focus = group->header();
        // A button that had the focus before does not keep Return.
        child(dialog.get(), u"cancelButton"_qs)->setFocus(Qt::TabFocusReason);
        focus->setFocus(Qt::BacktabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        // Only the button Return presses looks like the default: Save gives up its look while another button has
        // the focus.
        auto *save = child<QPushButton>(dialog.get(), u"saveButton"_qs);
        // command is true for a push or tool button; then Save looks like the default only when it
        // is the one focused. For fields, check boxes and tiles it always does.
        const bool command = qobject_cast<QPushButton *>(focus) || qobject_cast<QToolButton *>(focus);
        EXPECT_EQ(save->isDefault(), !command || focus == save);
        QTest::keyClick(focus, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(saved.size(), c.saves ? 1 : 0);
        EXPECT_EQ(storedCount(), before + (c.saves ? 1u : 0u));
        // Only the two disclosure cases name a group to open; for them the dialog must still be
        // open afterwards.
        if (*c.opens) {
            EXPECT_TRUE(child<CollapsibleGroup>(dialog.get(), QString::fromLatin1(c.opens))->isExpanded());
            EXPECT_TRUE(dialog->isVisible()) << "the editor stays open";
        }
        if (std::string_view(c.focus) == "cancelButton") {
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
    }
}

TEST_F(AccountEditorDialogTest, ReturnOnAFocusedLogOutSignsOut)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    m_secrets->save(u"sk-stored"_qs, account->secretReference());
    const auto dialog = shownAndActive(open(account->id()));
    QSignalSpy saved(dialog.get(), &AccountEditorDialog::accountSaved);
    auto *logout = child<QPushButton>(dialog.get(), u"logoutButton"_qs);
    logout->setFocus();
    // Return on Log out signs out instead of saving: nothing is saved, and the form moves to
    // manual tracking.
    QTest::keyClick(logout, Qt::Key_Return);
    EXPECT_EQ(saved.size(), 0);
    EXPECT_EQ(dialog->session().form().connectionMode, ConnectionMode::manual);
    // The panel went away with the focus in it: the focus goes to the way of connecting now chosen, never stays on a
    // hidden button.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible()) << focus->objectName().toStdString();
    EXPECT_NE(qobject_cast<EditorTile *>(focus), nullptr) << focus->objectName().toStdString();
}

// A section that hides the control with the focus hands the focus to the control that hid it.
TEST_F(AccountEditorDialogTest, CollapsingASectionHoldingTheFocusMovesItToItsHeader)
{
    const auto dialog = shownAndActive(open());
    // Each group is paired with a field inside it, which holds the focus when the group is closed.
    for (const auto &[groupName, fieldName] : { std::pair { u"advancedDetailsGroup"_qs, u"modelScopeField"_qs },
             { u"budgetsGroup"_qs, u"budgetEditor"_qs } }) {
        SCOPED_TRACE(groupName.toStdString());
        auto *group = child<CollapsibleGroup>(dialog.get(), groupName);
        group->setExpanded(true);
        QWidget *field = child(dialog.get(), fieldName);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        // Pressed without taking the focus, as a screen reader's press action does.
        group->header()->click();
        EXPECT_FALSE(group->isExpanded());
        EXPECT_EQ(QApplication::focusWidget(), group->header());
    }
}

TEST_F(AccountEditorDialogTest, NewAccountStartsInItsNameField)
{
    const auto dialog = shownAndActive(open());
    // A new account starts with the focus on the label field.
    EXPECT_EQ(QApplication::focusWidget(), child(dialog.get(), u"accountLabelField"_qs));
}

TEST_F(AccountEditorDialogTest, AnExistingAccountStartsOnItsOwnProviderTileWhereSpaceChangesNothing)
{
    // Three provider and mode pairs, so the starting tile is checked for more than one provider.
    const struct {
        AIProvider provider;
        ConnectionMode mode;
    } cases[] = {
        { AIProvider::anthropic, ConnectionMode::manual },
        { AIProvider::openAI, ConnectionMode::apiKey },
        { AIProvider::gemini, ConnectionMode::mock },
    };
    for (const auto &c : cases) {
        const auto account = addEdited(c.provider, c.mode, AccountKind::consumer);
        const auto dialog = shownAndActive(open(account->id()));
        auto *tile = qobject_cast<EditorTile *>(QApplication::focusWidget());
        ASSERT_NE(tile, nullptr) << rawValue(c.provider).toStdString() << ": the focus is on a provider tile";
        // The focused tile is providerTile. followed by the provider's raw value, and it is the
        // selected one.
        EXPECT_EQ(tile->objectName(), u"providerTile."_qs + rawValue(c.provider));
        EXPECT_TRUE(tile->input().isSelected);
        const EditorForm before = dialog->session().form();
        QTest::keyClick(tile, Qt::Key_Space);
        EXPECT_EQ(dialog->session().form().provider, c.provider);
        EXPECT_EQ(dialog->session().form().connectionMode, c.mode);
        // The whole form is compared, not only the provider and mode, so Space on the chosen tile
        // may change nothing at all.
        EXPECT_TRUE(dialog->session().form() == before) << "Space on the chosen tile changes nothing";
    }
}

TEST_F(AccountEditorDialogTest, FocusWaitsInTheKeyFieldWhileATestRunsAndComesBack)
{
    m_server.on(kUsagePath,
        Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
            .after(std::chrono::milliseconds(300)));
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    m_secrets->save(u"sk-stored"_qs, account->secretReference());
    const auto dialog = shownAndActive(open(account->id()));
    auto *test = child<QPushButton>(dialog.get(), u"testConnectionButton"_qs);
    auto *key = child<QLineEdit>(dialog.get(), u"apiKeyField"_qs);
    test->setFocus();
    // Space on Test starts the check, and the focus moves to the key field while Test waits.
    QTest::keyClick(test, Qt::Key_Space);
    ASSERT_TRUE(dialog->session().form().isTestingConnection);
    EXPECT_EQ(QApplication::focusWidget(), key);
    // A second Space, meant as a retry, neither types nor reaches another button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(key->text(), QString());
    EXPECT_EQ(dialog->session().form().connectionMode, ConnectionMode::apiKey);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().form().isTestingConnection; }, 10000));
    // Once the check ends, the focus is back on Test.
    EXPECT_EQ(QApplication::focusWidget(), test);
}

// However a check ends, its result is the description of "Test connection", where the focus comes back, so a reader
// says it with the button; it goes with another key though the message stays on screen. Meanwhile Save gives the
// default's look to the focused button and "Log out" is never handed the focus.
TEST_F(AccountEditorDialogTest, AnEndedCheckIsToldOnTestConnectionWhereTheFocusIs)
{
    // Three endings: a 200 and a 401, each after 200 ms, and a stalled reply that the 300 ms
    // timeout given to open() ends.
    const struct {
        const char *outcome;
        Reply reply;
    } cases[] = {
        { "connected",
            Reply::json(200, R"({"object":"page","data":[],"has_more":false,"next_page":null})")
                .after(std::chrono::milliseconds(200)) },
        { "rejected", Reply::json(401, "{}").after(std::chrono::milliseconds(200)) },
        { "timed out", Reply::stalled() },
    };
    // One account with a stored key serves every case; each case registers its reply on the path
    // and then opens a fresh dialog.
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    m_secrets->save(u"sk-stored"_qs, account->secretReference());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outcome);
        m_server.on(kUsagePath, c.reply);
        const auto dialog = shownAndActive(open(account->id(), std::chrono::milliseconds(300)));
        auto *test = child<QPushButton>(dialog.get(), u"testConnectionButton"_qs);
        auto *save = child<QPushButton>(dialog.get(), u"saveButton"_qs);
        auto *key = child<QLineEdit>(dialog.get(), u"apiKeyField"_qs);
        test->setFocus();
        // Return on the focused Test starts the check, just as Space does in the test above.
        QTest::keyClick(test, Qt::Key_Return);
        ASSERT_TRUE(dialog->session().form().isTestingConnection);
        EXPECT_EQ(test->accessibleDescription(), QString()) << "nothing to tell while it runs";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->session().form().isTestingConnection; }, 10000));
        const QString result = labelText(dialog.get(), u"testMessage"_qs);
        EXPECT_NE(result, AccountEditorSession::kCheckingMessage);
        EXPECT_EQ(QApplication::focusWidget(), test);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(test);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Description), result);
        // Test has the focus, so Save gives up its default look.
        EXPECT_FALSE(save->isDefault());

        key->setFocus();
        EXPECT_TRUE(save->isDefault());
        EXPECT_EQ(test->accessibleDescription(), result) << "still there while the key is";
        // Typing X in the key field clears the description but leaves the message on screen.
        QTest::keyClick(key, Qt::Key_X);
        EXPECT_EQ(labelText(dialog.get(), u"testMessage"_qs), result);
        EXPECT_EQ(test->accessibleDescription(), QString()) << "another key, no result";
    }
}

TEST_F(AccountEditorDialogTest, KeyFieldMasksWithSmallBullets)
{
    const auto account = addEdited(AIProvider::openAI, ConnectionMode::apiKey, AccountKind::api);
    const auto dialog = open(account->id());
    auto *key = child<QLineEdit>(dialog.get(), u"apiKeyField"_qs);
    key->setText(u"sk-secret"_qs);
    // Rendered at width 300 with an inset of 4 so the frame is not counted. The dark band may be
    // at most a third of the field's hinted height; a 30 px hint allows 10 rows.
    EXPECT_LE(darkBandHeight(render(key, 300), 4), key->sizeHint().height() / 3)
        << "the bullets stay well inside the field";
}

} // namespace
} // namespace tallyvane::test
