// The detail column end to end through the content view: a temporary store file, the window's controller, real
// widgets on the offscreen platform.
#include "ui/shell/ContentView.h"

#include "platform/KeychainStore.h"
#include "providers/UsageProvider.h"
#include "store/ProviderAccount.h"
#include "support/AppFixture.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/monitoring/AccountDetailView.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using namespace std::chrono_literals;

// A provider that answers a manual snapshot after a short wait, so a refresh stays in flight across turns.
class SlowProvider final : public UsageProvider {
public:
    AIProvider provider() const override { return AIProvider::openAI; }
    QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount>) override
    {
        co_return ProviderCapabilities {};
    }
    QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount>, DateInterval range) override
    {
        co_await QCoro::sleepFor(150ms);
        UsageSnapshot snapshot;
        snapshot.source = UsageSource::manual;
        snapshot.capturedAt = range.end;
        co_return snapshot;
    }
};

// An editor stand-in: "saving" stores a new account, as the editor does for a new or vanished account, and
// reports its id.
class FakeEditor : public QDialog {
public:
    FakeEditor(AccountStore &store, EditorSheetRequest request, QWidget *parent)
        : QDialog(parent)
        , m_store(store)
        , m_request(std::move(request))
    {
    }

    const EditorSheetRequest &request() const { return m_request; }

    QUuid saveNew(const QString &label)
    {
        ProviderAccount::Parameters parameters;
        parameters.label = label;
        auto account = ProviderAccount::create(parameters);
        m_store.insert(account);
        EXPECT_TRUE(m_store.save());
        m_request.onSaved(account->id());
        accept();
        return account->id();
    }

private:
    AccountStore &m_store;
    EditorSheetRequest m_request;
};

class DetailRoutingTest : public test::AppFixture {
protected:
    ~DetailRoutingTest() override
    {
        view.reset();
        controller.reset();
    }

    std::shared_ptr<ProviderAccount> add(
        const QString &label, AIProvider provider, ConnectionMode mode, bool sample = false)
    {
        const Instant createdAt = kNow - 3600.0 * static_cast<double>(10 - m_store->accounts().size());
        return addAccount(account(provider).label(label).mode(mode).sample(sample).createdAt(createdAt));
    }

    ContentView &show()
    {
        controller = std::make_unique<MainWindowController>(*m_store, *m_settings, m_clock, m_notifier);
        controller->refresh().setProviderMaker(
            [](const std::shared_ptr<ProviderAccount> &) { return std::make_unique<SlowProvider>(); });
        view = std::make_unique<ContentView>(*controller);
        view->setEditorSheetFactory([this](MainWindowController &, const EditorSheetRequest &request, QWidget *parent) {
            auto *editor = new FakeEditor(*m_store, request, parent);
            editors.push_back(editor);
            return editor;
        });
        if (onboardingFactory)
            view->setOnboardingSheetFactory(onboardingFactory);
        view->resize(1180, 760);
        view->show();
        settle();
        return *view;
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void select(const SidebarSelection &selection)
    {
        controller->windowState().setSelection(selection);
        settle();
    }

    ConfirmationDialog *dialog(const char *name) const
    {
        return view->findChild<ConfirmationDialog *>(QString::fromLatin1(name));
    }

    void press(QWidget *dialogWidget, const char *button)
    {
        ASSERT_NE(dialogWidget, nullptr);
        auto *pushButton = dialogWidget->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(pushButton, nullptr) << button;
        pushButton->click();
        settle();
    }

    QPushButton *pageButton(const char *name) const
    {
        return view->accountPage()->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    std::unique_ptr<MainWindowController> controller;
    std::unique_ptr<ContentView> view;
    std::vector<QPointer<FakeEditor>> editors;
    OnboardingSheetFactory onboardingFactory;
};

TEST(DetailRoute, RoutesEachSelection)
{
    auto openAI = ProviderAccount::create({ .provider = AIProvider::openAI, .createdAt = 1 });
    auto xAI = ProviderAccount::create({ .provider = AIProvider::xAI, .createdAt = 2 });
    auto openAI2 = ProviderAccount::create({ .provider = AIProvider::openAI, .createdAt = 3 });
    const std::vector<std::shared_ptr<ProviderAccount>> accounts { openAI, xAI, openAI2 };

    DetailRoute route = routeFor(SidebarSelection::overview(), accounts);
    EXPECT_EQ(route.kind, DetailRoute::Kind::overview);
    EXPECT_EQ(route.title, QStringLiteral("Overview"));
    EXPECT_EQ(route.accounts, accounts);
    EXPECT_EQ(route.toolbarAction, DetailRoute::ToolbarAction::addAccount);

    route = routeFor(SidebarSelection::ofProvider(AIProvider::openAI), accounts);
    EXPECT_EQ(route.kind, DetailRoute::Kind::overview);
    EXPECT_EQ(route.title, QStringLiteral("OpenAI"));
    EXPECT_EQ(route.accounts, (std::vector<std::shared_ptr<ProviderAccount>> { openAI, openAI2 }));
    EXPECT_EQ(route.toolbarAction, DetailRoute::ToolbarAction::addAccount);

    route = routeFor(SidebarSelection::ofProvider(AIProvider::gemini), accounts);
    EXPECT_EQ(route.title, QStringLiteral("Google Gemini"));
    EXPECT_TRUE(route.accounts.empty());

    route = routeFor(SidebarSelection::ofAccount(xAI->id()), accounts);
    EXPECT_EQ(route.kind, DetailRoute::Kind::account);
    EXPECT_EQ(route.account, xAI);
    EXPECT_EQ(route.toolbarAction, DetailRoute::ToolbarAction::deleteAccount);

    route = routeFor(SidebarSelection::ofAccount(QUuid::createUuid()), accounts);
    EXPECT_EQ(route.kind, DetailRoute::Kind::unavailable);
    EXPECT_EQ(route.account, nullptr);
    EXPECT_EQ(route.toolbarAction, DetailRoute::ToolbarAction::none);

    EXPECT_EQ(DetailRoute::toolbarTitle(DetailRoute::ToolbarAction::addAccount), QStringLiteral("Add Account"));
    EXPECT_EQ(DetailRoute::toolbarSymbol(DetailRoute::ToolbarAction::addAccount), QStringLiteral("plus"));
    EXPECT_EQ(DetailRoute::toolbarTitle(DetailRoute::ToolbarAction::deleteAccount), QStringLiteral("Delete Account"));
    EXPECT_EQ(DetailRoute::toolbarSymbol(DetailRoute::ToolbarAction::deleteAccount), QStringLiteral("trash"));
    const EmptyStateCard::Input card = DetailRoute::unavailableCard();
    EXPECT_EQ(card.title, QStringLiteral("Account unavailable"));
    EXPECT_EQ(card.message, QStringLiteral("This account may have been removed."));
    EXPECT_EQ(card.actionTitle, QStringLiteral("Back to Overview"));
}

TEST_F(DetailRoutingTest, AnAccountShowsItsPageWithRefreshEditAndDelete)
{
    const auto account = add(QStringLiteral("Grok · Labs"), AIProvider::xAI, ConnectionMode::manual);
    show();
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::overview);
    EXPECT_EQ(view->routeAction()->text(), QStringLiteral("Add Account"));
    // The account page is made only once an account is shown.
    EXPECT_EQ(view->findChild<AccountDetailView *>(), nullptr);

    QWidget *const overviewPage = view->detailStack()->currentWidget();
    select(SidebarSelection::ofAccount(account->id()));
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::account);
    AccountDetailView *const page = view->accountPage();
    EXPECT_EQ(view->detailStack()->currentWidget(), page);
    EXPECT_EQ(page->input().header.displayName, QStringLiteral("Grok · Labs"));
    EXPECT_TRUE(page->refreshAction()->isVisible());
    EXPECT_EQ(page->refreshAction()->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(page->editAction()->isVisible());
    EXPECT_TRUE(view->routeAction()->isVisible());
    EXPECT_EQ(view->routeAction()->text(), QStringLiteral("Delete Account"));
    QWidget *previous = nullptr;
    for (QAction *action : { page->refreshAction(), page->editAction(), view->routeAction() }) {
        QWidget *button = view->toolbar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        // Tab goes through the toolbar in its order, though the page's buttons were made after the route's.
        if (previous) {
            QWidget *next = previous->nextInFocusChain();
            while (next != previous && !(next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, button) << action->objectName().toStdString();
        }
        previous = button;
    }

    page->editAction()->trigger();
    ASSERT_TRUE(controller->windowState().editorState().has_value());
    EXPECT_EQ(*controller->windowState().editorState(), EditorState::forAccount(account->id()));

    // Pages are kept, not rebuilt, across routes.
    select(SidebarSelection::ofProvider(AIProvider::xAI));
    EXPECT_EQ(view->detailStack()->currentWidget(), overviewPage);
    EXPECT_EQ(view->accountPage(), page);
    EXPECT_EQ(view->routeAction()->text(), QStringLiteral("Add Account"));
}

TEST_F(DetailRoutingTest, ARefreshInFlightDisablesBothRefreshButtons)
{
    const auto account = add(QStringLiteral("Manual"), AIProvider::anthropic, ConnectionMode::manual);
    show();
    select(SidebarSelection::ofAccount(account->id()));
    AccountDetailView *page = view->accountPage();

    page->refreshAction()->trigger();
    settle();
    ASSERT_TRUE(controller->refresh().refreshingIDs().contains(account->id()));
    EXPECT_EQ(page->refreshAction()->text(), QStringLiteral("Refreshing"));
    EXPECT_FALSE(page->refreshAction()->isEnabled());
    EXPECT_EQ(pageButton("smartRefresh")->text(), QStringLiteral("Refreshing"));
    EXPECT_FALSE(pageButton("smartRefresh")->isEnabled());
    EXPECT_TRUE(page->editAction()->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([this] { return controller->refresh().refreshingIDs().isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(page->refreshAction()->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(page->refreshAction()->isEnabled());
    EXPECT_TRUE(pageButton("smartRefresh")->isEnabled());
    EXPECT_TRUE(page->input().sections.has_value()) << "the refresh's snapshot shows on the page";
}

TEST_F(DetailRoutingTest, DeleteFromTheToolbarAsksAndCancelKeepsEverything)
{
    const auto keep = add(QStringLiteral("Keep"), AIProvider::openAI, ConnectionMode::manual);
    const auto account = add(QStringLiteral("Work key"), AIProvider::openAI, ConnectionMode::apiKey);
    KeychainStore::save(QStringLiteral("sk-test"), account->secretReference());
    show();
    select(SidebarSelection::ofAccount(account->id()));

    view->routeAction()->trigger();
    ASSERT_NE(dialog("deleteConfirmation"), nullptr);
    EXPECT_EQ(controller->windowState().deleteTargetID(), account->id());
    press(dialog("deleteConfirmation"), "cancel");
    EXPECT_EQ(m_store->accounts().size(), 2u);
    EXPECT_TRUE(m_secrets->contains(account->secretReference()));
    EXPECT_EQ(controller->windowState().deleteTargetID(), account->id()) << "Cancel keeps the target";
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::account);

    view->routeAction()->trigger();
    press(dialog("deleteConfirmation"), "confirm");
    ASSERT_EQ(m_store->accounts().size(), 1u);
    EXPECT_EQ(m_store->accounts().front(), keep);
    EXPECT_FALSE(m_secrets->contains(account->secretReference()));
    EXPECT_EQ(reopenedAccounts().size(), 1u);
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::overview());
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::overview);
}

TEST_F(DetailRoutingTest, AVanishedAccountShowsTheUnavailableCardUntilBackToOverview)
{
    const auto account = add(QStringLiteral("Short-lived"), AIProvider::gemini, ConnectionMode::manual);
    show();
    select(SidebarSelection::ofAccount(account->id()));
    m_store->remove(account);
    ASSERT_TRUE(m_store->save());
    settle();
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::unavailable);
    EXPECT_FALSE(view->routeAction()->isVisible());
    EXPECT_FALSE(view->accountPage()->refreshAction()->isVisible());

    auto *card = view->findChild<EmptyStateCard *>(QStringLiteral("unavailableCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->input().title, QStringLiteral("Account unavailable"));
    const QPointer<QPushButton> back = card->findChild<QPushButton *>(QStringLiteral("action"));
    back->click();
    // The route changes on the next turn, after the button's callback has returned; the card is kept for reuse.
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::unavailable);
    settle();
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::overview);
    EXPECT_FALSE(back.isNull());
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::overview());
}

TEST_F(DetailRoutingTest, SignOutThroughItsQuestionLeavesTheAccountWithoutSecret)
{
    const auto account = add(QStringLiteral("Claude key"), AIProvider::anthropic, ConnectionMode::apiKey);
    KeychainStore::save(QStringLiteral("sk-ant-test"), account->secretReference());
    show();
    select(SidebarSelection::ofAccount(account->id()));

    pageButton("signOut")->click();
    ConfirmationDialog *question = view->accountPage()->logoutConfirmation();
    ASSERT_NE(question, nullptr);
    press(question, "cancel");
    EXPECT_EQ(account->connectionMode(), ConnectionMode::apiKey);
    EXPECT_TRUE(m_secrets->contains(account->secretReference()));

    pageButton("signOut")->click();
    press(view->accountPage()->logoutConfirmation(), "confirm");
    EXPECT_FALSE(m_secrets->contains(account->secretReference()));
    const auto stored = reopened(account->id());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->connectionMode(), ConnectionMode::manual);
    EXPECT_EQ(stored->syncStatus(), SyncStatus::needsAttention);
    EXPECT_EQ(
        stored->syncMessage(), QStringLiteral("Signed out — enter manual limits or reconnect an official API key"));
    EXPECT_EQ(controller->windowState().selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_FALSE(view->accountPage()->input().connection.showsSignOut);
    EXPECT_EQ(view->accountPage()->input().connection.title, QStringLiteral("Manual tracking"));
}

TEST_F(DetailRoutingTest, EditorSheetFollowsTheRequestByIdentity)
{
    const auto first = add(QStringLiteral("First"), AIProvider::openAI, ConnectionMode::manual);
    const auto second = add(QStringLiteral("Second"), AIProvider::xAI, ConnectionMode::manual);
    show();
    WindowState &state = controller->windowState();

    state.setEditorState(EditorState::forAccount(first->id()));
    const QPointer<QDialog> firstSheet = view->editorSheet();
    ASSERT_FALSE(firstSheet.isNull());
    EXPECT_TRUE(firstSheet->isVisible());
    EXPECT_EQ(firstSheet->windowModality(), Qt::WindowModal);
    // The same identity keeps the open sheet.
    state.setEditorState(EditorState::forAccount(first->id()));
    EXPECT_EQ(view->editorSheet(), firstSheet);
    // Another identity replaces it.
    state.setEditorState(EditorState::forAccount(second->id()));
    settle();
    EXPECT_TRUE(firstSheet.isNull()) << "the replaced sheet is gone";
    ASSERT_NE(view->editorSheet(), nullptr);
    EXPECT_EQ(editors.back()->request().state, EditorState::forAccount(second->id()));
    EXPECT_EQ(state.editorState(), EditorState::forAccount(second->id())) << "replacing does not clear the request";

    // Cancelling closes the sheet and clears the request; nothing is selected.
    view->editorSheet()->reject();
    settle();
    EXPECT_EQ(view->editorSheet(), nullptr);
    EXPECT_FALSE(state.editorState().has_value());
    EXPECT_EQ(state.selection(), SidebarSelection::overview());
}

TEST_F(DetailRoutingTest, SavingSelectsTheEditedAccountOrTheOneAVanishedEditBecame)
{
    const auto account = add(QStringLiteral("Edited"), AIProvider::openAI, ConnectionMode::manual);
    show();
    WindowState &state = controller->windowState();
    select(SidebarSelection::ofProvider(AIProvider::xAI));

    // An edit saved: the detail switches to the account.
    state.setEditorState(EditorState::forAccount(account->id()));
    ASSERT_FALSE(editors.empty());
    editors.back()->request().onSaved(account->id());
    editors.back()->accept();
    settle();
    EXPECT_EQ(state.selection(), SidebarSelection::ofAccount(account->id()));
    EXPECT_FALSE(state.editorState().has_value());

    // An edit of a vanished account opens as a new account; saving selects the account it made.
    const QUuid vanished = QUuid::createUuid();
    state.setEditorState(EditorState::forAccount(vanished));
    const QUuid created = editors.back()->saveNew(QStringLiteral("Made anew"));
    settle();
    EXPECT_EQ(state.selection(), SidebarSelection::ofAccount(created));
    EXPECT_EQ(view->shownRoute(), DetailRoute::Kind::account);

    // A new account saved from the overview leaves the selection where it was.
    select(SidebarSelection::overview());
    state.setEditorState(EditorState::forNewAccount());
    editors.back()->saveNew(QStringLiteral("Brand new"));
    settle();
    EXPECT_EQ(state.selection(), SidebarSelection::overview());
}

TEST_F(DetailRoutingTest, AnAddCommandDuringOnboardingOpensTheEditorAfterIt)
{
    // A wizard that lets itself be closed, so the order of the two sheets is what is tried here.
    onboardingFactory = [](MainWindowController &, QWidget *parent) { return new QDialog(parent); };
    show();
    settle();
    ASSERT_TRUE(controller->windowState().isOnboardingShown());
    QPointer<QDialog> onboarding = view->onboardingSheet();
    ASSERT_FALSE(onboarding.isNull());

    controller->requestNewAccount();
    settle();
    EXPECT_TRUE(controller->windowState().editorState().has_value());
    EXPECT_EQ(view->editorSheet(), nullptr) << "no second sheet over the wizard";

    onboarding->reject();
    settle();
    EXPECT_TRUE(onboarding.isNull());
    EXPECT_FALSE(controller->windowState().isOnboardingShown());
    ASSERT_NE(view->editorSheet(), nullptr);
    EXPECT_TRUE(view->editorSheet()->isVisible());
    EXPECT_FALSE(m_settings->onboardingCompleted());
}

TEST_F(DetailRoutingTest, FirstRunWizardCannotBeWavedAwayUntilThereIsAnAccount)
{
    show();
    settle();
    QPointer<QDialog> onboarding = view->onboardingSheet();
    ASSERT_FALSE(onboarding.isNull());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(onboarding, &escape);
    settle();
    ASSERT_FALSE(onboarding.isNull());
    EXPECT_TRUE(onboarding->isVisible());

    // Once the store holds an account the same gesture closes it.
    add(QStringLiteral("Made by the wizard"), AIProvider::openAI, ConnectionMode::manual);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(onboarding, &again);
    settle();
    EXPECT_TRUE(onboarding.isNull());
    EXPECT_FALSE(controller->windowState().isOnboardingShown());
}

} // namespace
} // namespace tallyvane
