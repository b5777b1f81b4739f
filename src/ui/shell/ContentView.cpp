#include "ui/shell/ContentView.h"

#include "store/ProviderAccount.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/components/ReaderText.h"
#include "ui/components/TextFieldKeys.h"
#include "ui/monitoring/AccountDetailRules.h"
#include "ui/monitoring/AccountDetailView.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/shell/SidebarView.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"
#include "workspace/MainWindowController.h"

#include <QAction>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kToolbarIconSize = 16;

QWidget *paddedCardPage(EmptyStateCard *card, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(ContentView::kDetailPadding, ContentView::kDetailPadding, ContentView::kDetailPadding,
        ContentView::kDetailPadding);
    layout->addStretch(1);
    layout->addWidget(card);
    layout->addStretch(1);
    return page;
}

} // namespace

ContentView::ContentView(MainWindowController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_editorFactory(SheetFactories::editor())
    , m_onboardingFactory(SheetFactories::onboarding())
    , m_sidebar(new SidebarView({
          .onSelect = [this](const SidebarSelection &selection) { m_controller.windowState().setSelection(selection); },
          .onAdd = [this] { m_controller.windowState().setEditorState(EditorState::forNewAccount()); },
          .onEdit = [this](const QUuid &id) { m_controller.windowState().setEditorState(EditorState::forAccount(id)); },
          .onDelete = [this](const QUuid &id) { m_controller.windowState().requestDelete(id); },
      }))
    , m_stack(new QStackedWidget)
    , m_overview(new OverviewView({
          .onAdd = [this] { m_controller.windowState().setEditorState(EditorState::forNewAccount()); },
          .onSelect
          = [this](const QUuid &id) { m_controller.windowState().setSelection(SidebarSelection::ofAccount(id)); },
          .onClearSampleData = [this] { m_controller.windowState().setSampleClearConfirmationShown(true); },
      }))
    , m_unavailablePage(makeUnavailablePage())
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setMinimumWidth(kSidebarMinimumWidth);

    m_stack->setObjectName(QStringLiteral("detailStack"));
    // The dashboard pads itself and scrolls; like every page it stays alive across selections, so its choices
    // and scroll are kept.
    m_stack->addWidget(m_overview);
    m_stack->addWidget(m_unavailablePage);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("detail"));
    detail->setAutoFillBackground(true);
    QPalette detailPalette = detail->palette();
    detailPalette.setColor(QPalette::Window, Palette::windowBackground());
    detail->setPalette(detailPalette);
    makeToolbar();
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(m_toolbar);
    detailLayout->addWidget(m_stack, 1);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splitView"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ kSidebarIdealWidth, kMinimumWidth - kSidebarIdealWidth });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Views follow the store and the window state on the next turn of the event loop, never from inside the
    // callback of a widget they would change.
    const WindowState &state = m_controller.windowState();
    connect(&m_controller, &MainWindowController::accountsChanged, this, [this] { scheduleUpdate(); });
    connect(&m_controller, &MainWindowController::accountChanged, this, [this] { scheduleUpdate(); });
    connect(&m_controller.refresh(), &RefreshCoordinator::refreshingChanged, this, [this] { scheduleUpdate(); });
    connect(&state, &WindowState::selectionChanged, this, [this] { scheduleUpdate(); });
    connect(&state, &WindowState::deleteConfirmationChanged, this, [this] { syncDeleteDialog(); });
    connect(&state, &WindowState::sampleClearConfirmationChanged, this, [this] { syncSampleClearDialog(); });
    connect(&state, &WindowState::editorStateChanged, this, [this] { syncEditorSheet(); });
    connect(&state, &WindowState::onboardingShownChanged, this, [this] {
        syncOnboardingSheet();
        // An editor asked for while the wizard was up opens once it has closed.
        syncEditorSheet();
    });

    updateViews();
}

ContentView::~ContentView()
{
    // Sheets and dialogs answer into this view and its controller; neither outlives it.
    for (QDialog *sheet :
        { static_cast<QDialog *>(m_editorSheet.data()), static_cast<QDialog *>(m_onboardingSheet.data()),
            static_cast<QDialog *>(m_deleteDialog.data()), static_cast<QDialog *>(m_sampleClearDialog.data()) }) {
        if (sheet) {
            sheet->disconnect(this);
            delete sheet;
        }
    }
}

QWidget *ContentView::makeUnavailablePage()
{
    auto *card = new EmptyStateCard(DetailRoute::unavailableCard(),
        { [this] { m_controller.windowState().setSelection(SidebarSelection::overview()); } });
    card->setObjectName(QStringLiteral("unavailableCard"));
    return paddedCardPage(card, QStringLiteral("unavailablePage"));
}

void ContentView::makeToolbar()
{
    m_toolbar = new QToolBar;
    m_toolbar->setObjectName(QStringLiteral("detailToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    // The items sit at the trailing side, as the platform's toolbars place them.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(spacer);
    m_routeAction = new QAction(this);
    m_routeAction->setObjectName(QStringLiteral("toolbarRouteAction"));
    connect(m_routeAction, &QAction::triggered, this, [this] { triggerRouteAction(); });
    m_toolbar->addAction(m_routeAction);
    makeToolButtonsFocusable();
}

void ContentView::makeToolButtonsFocusable()
{
    // Tool buttons take no focus by default; every control must be reachable by keyboard. Only the buttons: the
    // spacer is a widget too, and as a Tab stop it would hold the focus where nothing shows it.
    for (QAction *action : m_toolbar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action))) {
            button->setFocusPolicy(Qt::TabFocus);
            button->setObjectName(action->objectName() + QStringLiteral("Button"));
            // Its tooltip is its action's text, which is already its name.
            ReaderText::describeByNameAlone(button);
        }
    }
}

AccountDetailView *ContentView::accountPage()
{
    if (m_accountPage)
        return m_accountPage;
    m_accountPage = new AccountDetailView({}, {});
    // The page's actions find their account by id when they run: by then it may be gone.
    m_accountPage->setCallbacks({
        .onRefresh =
            [this] {
                if (auto account = m_controller.account(m_shownAccountID))
                    m_controller.refresh().refresh(account);
            },
        .onEdit = [this] { m_controller.windowState().setEditorState(EditorState::forAccount(m_shownAccountID)); },
        .onLogout =
            [this] {
                if (auto account = m_controller.account(m_shownAccountID))
                    m_controller.actions().logout(account);
            },
    });
    m_stack->addWidget(m_accountPage);
    // Its Refresh and Edit come before the route's item, and show only on an account page.
    const bool shown = m_shownRoute == DetailRoute::Kind::account;
    m_accountPage->refreshAction()->setVisible(shown);
    m_accountPage->editAction()->setVisible(shown);
    // The Tab stop before the route's button (Qt orders Tab stops only after widgets that take focus).
    QWidget *routeButton = m_toolbar->widgetForAction(m_routeAction);
    QWidget *beforeRoute = routeButton->previousInFocusChain();
    while (beforeRoute != routeButton && !(beforeRoute->focusPolicy() & Qt::TabFocus))
        beforeRoute = beforeRoute->previousInFocusChain();
    m_toolbar->insertAction(m_routeAction, m_accountPage->refreshAction());
    m_toolbar->insertAction(m_routeAction, m_accountPage->editAction());
    makeToolButtonsFocusable();
    // New widgets join the end of the focus chain; Tab goes through the toolbar in its order all the same.
    QWidget *refreshButton = m_toolbar->widgetForAction(m_accountPage->refreshAction());
    QWidget *editButton = m_toolbar->widgetForAction(m_accountPage->editAction());
    QWidget::setTabOrder(beforeRoute, refreshButton);
    QWidget::setTabOrder(refreshButton, editButton);
    QWidget::setTabOrder(editButton, routeButton);
    return m_accountPage;
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_controller.hasStarted()) {
        // Migration, the automatic refresh's baseline, the permission request and the tick, in that order.
        m_controller.startUp();
        m_sidebar->setFocus();
    }
}

void ContentView::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateScheduled = false;
            updateViews();
        },
        Qt::QueuedConnection);
}

void ContentView::updateViews()
{
    const Instant now = m_controller.clock().now();
    SidebarView::Input input;
    for (const auto &account : m_controller.accounts())
        input.accounts.push_back(SidebarEntry::from(*account, now));
    input.selection = m_controller.windowState().selection();
    m_sidebar->setInput(std::move(input));
    updateDetail();
}

void ContentView::updateDetail()
{
    WindowState &state = m_controller.windowState();
    const DetailRoute route = routeFor(state.selection(), m_controller.accounts());
    switch (route.kind) {
    case DetailRoute::Kind::overview: {
        // The overview and each provider share the dashboard; another of them shows it afresh.
        const SidebarSelection &selection = state.selection();
        if (m_dashboardSelection && *m_dashboardSelection != selection && m_overview->isVisible())
            m_overview->resetViewState();
        m_dashboardSelection = selection;
        m_overview->setInput({ route.title, route.accounts, m_controller.clock().now() });
        m_stack->setCurrentWidget(m_overview);
        break;
    }
    case DetailRoute::Kind::account: {
        const QUuid id = route.account->id();
        const bool otherAccount = id != m_shownAccountID || m_shownRoute != DetailRoute::Kind::account;
        m_shownAccountID = id;
        accountPage()->setInput(AccountDetailRules::input(
            *route.account, m_controller.refresh().refreshingIDs().contains(id), m_controller.clock().now()));
        // Another account starts at its top; the same account keeps its place through updates.
        if (otherAccount)
            m_accountPage->scrollArea()->verticalScrollBar()->setValue(0);
        m_dashboardSelection.reset();
        m_stack->setCurrentWidget(m_accountPage);
        break;
    }
    case DetailRoute::Kind::unavailable:
        m_dashboardSelection.reset();
        m_stack->setCurrentWidget(m_unavailablePage);
        break;
    }
    m_shownRoute = route.kind;
    updateToolbar(route);
}

void ContentView::updateToolbar(const DetailRoute &route)
{
    const bool accountPage = route.kind == DetailRoute::Kind::account;
    if (m_accountPage) {
        m_accountPage->refreshAction()->setVisible(accountPage);
        m_accountPage->editAction()->setVisible(accountPage);
    }
    m_toolbarAction = route.toolbarAction;
    m_routeAction->setVisible(route.toolbarAction != DetailRoute::ToolbarAction::none);
    m_routeAction->setText(ActionText::escaped(DetailRoute::toolbarTitle(route.toolbarAction)));
    const bool destructive = route.toolbarAction == DetailRoute::ToolbarAction::deleteAccount;
    m_routeAction->setIcon(Symbol::icon(DetailRoute::toolbarSymbol(route.toolbarAction),
        destructive ? Palette::red() : Palette::text(), kToolbarIconSize));
}

void ContentView::triggerRouteAction()
{
    WindowState &state = m_controller.windowState();
    switch (m_toolbarAction) {
    case DetailRoute::ToolbarAction::addAccount:
        state.setEditorState(EditorState::forNewAccount());
        break;
    case DetailRoute::ToolbarAction::deleteAccount:
        state.requestDelete(m_shownAccountID);
        break;
    case DetailRoute::ToolbarAction::none:
        break;
    }
}

void ContentView::syncDeleteDialog()
{
    syncDialog(m_deleteDialog, m_controller.windowState().isDeleteConfirmationShown(),
        ConfirmationDialog::deleteAccount(), QStringLiteral("deleteConfirmation"), [this](bool confirmed) {
            if (confirmed)
                m_controller.deleteSelectedAccount();
            m_controller.windowState().setDeleteConfirmationShown(false);
        });
}

void ContentView::syncSampleClearDialog()
{
    syncDialog(m_sampleClearDialog, m_controller.windowState().isSampleClearConfirmationShown(),
        ConfirmationDialog::clearSampleData(), QStringLiteral("sampleClearConfirmation"), [this](bool confirmed) {
            if (confirmed)
                m_controller.clearSampleData();
            m_controller.windowState().setSampleClearConfirmationShown(false);
        });
}

void ContentView::syncDialog(QPointer<ConfirmationDialog> &dialog, bool shown, const ConfirmationDialog::Texts &texts,
    const QString &name, std::function<void(bool)> onClosed)
{
    if (!shown) {
        if (dialog && dialog->isVisible())
            dialog->reject();
        return;
    }
    // A second request while the question is open only moves the target; the open dialog asks for it.
    if (!dialog)
        dialog = ConfirmationDialog::open(this, texts, name, std::move(onClosed));
}

void ContentView::presentSheet(QDialog *sheet, const QString &name)
{
    sheet->setObjectName(name);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The same actions, so their shortcuts match while the sheet is the active window; gone with the sheet.
    sheet->addActions(m_sheetCommands);
    // A focused field of the sheet keeps its editing keys; the commands keep the keys no field uses.
    TextFieldKeys::install(sheet);
    sheet->open();
}

void ContentView::syncEditorSheet()
{
    WindowState &state = m_controller.windowState();
    const std::optional<EditorState> request = state.editorState();
    if (!request) {
        if (m_editorSheet) {
            QDialog *sheet = m_editorSheet;
            m_editorSheet.clear();
            sheet->reject();
        }
        return;
    }
    // One sheet at a time: a request made while the wizard is up waits for it to close.
    if (m_onboardingSheet || state.isOnboardingShown())
        return;
    if (m_editorSheet && m_editorSheetIdentity == request->id())
        return;
    if (m_editorSheet) {
        // A request with another identity replaces the open editor; the old one goes without answering.
        QDialog *replaced = m_editorSheet;
        m_editorSheet.clear();
        replaced->disconnect(this);
        replaced->reject();
    }
    const EditorState shown = *request;
    QDialog *sheet = m_editorFactory(
        m_controller, { shown, [this, shown](const QUuid &savedID) { editorSaved(shown, savedID); } }, this);
    if (!sheet)
        return;
    m_editorSheet = sheet;
    m_editorSheetIdentity = shown.id();
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_editorSheet != sheet)
            return;
        m_editorSheet.clear();
        m_controller.windowState().setEditorState(std::nullopt);
    });
    presentSheet(sheet, QStringLiteral("editorSheet"));
}

void ContentView::editorSaved(const EditorState &state, const QUuid &savedID)
{
    // Saving an edit shows the saved account; an edit whose account had vanished saved a new account, and that is
    // the one shown. A new account leaves the selection where it was.
    if (state.kind == EditorState::Kind::edit && !savedID.isNull())
        m_controller.windowState().setSelection(SidebarSelection::ofAccount(savedID));
}

void ContentView::syncOnboardingSheet()
{
    if (!m_controller.windowState().isOnboardingShown()) {
        if (m_onboardingSheet) {
            // Finished: the wizard is done, not waved away, so it closes as accepted.
            QDialog *sheet = m_onboardingSheet;
            m_onboardingSheet.clear();
            sheet->done(QDialog::Accepted);
        }
        return;
    }
    if (m_onboardingSheet)
        return;
    QDialog *sheet = m_onboardingFactory(m_controller, this);
    if (!sheet)
        return;
    m_onboardingSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_onboardingSheet != sheet)
            return;
        m_onboardingSheet.clear();
        // Closed by the wizard without finishing: onboarding stays not completed.
        m_controller.dismissOnboarding();
    });
    presentSheet(sheet, QStringLiteral("onboardingSheet"));
}

} // namespace tallyvane
