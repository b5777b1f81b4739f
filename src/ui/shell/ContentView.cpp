#include "ui/shell/ContentView.h"

#include "store/ProviderAccount.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/editor/AccountEditorDialog.h"
#include "ui/shell/ConfirmationDialog.h"
#include "ui/shell/DesktopUrlOpener.h"
#include "ui/shell/DetailContent.h"
#include "ui/shell/SidebarView.h"
#include "ui/theme/Palette.h"
#include "workspace/MainWindowController.h"
#include "workspace/editor/AccountEditorSession.h"

#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tallyvane {

ContentView::ContentView(MainWindowController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_sidebar(new SidebarView({
          .onSelect = [this](const SidebarSelection &selection) { m_controller.windowState().setSelection(selection); },
          .onAdd = [this] { m_controller.windowState().setEditorState(EditorState::forNewAccount()); },
          .onEdit = [this](const QUuid &id) { m_controller.windowState().setEditorState(EditorState::forAccount(id)); },
          .onDelete = [this](const QUuid &id) { m_controller.windowState().requestDelete(id); },
      }))
    , m_detailStack(new QStackedWidget)
    , m_cardPage(new QWidget)
    , m_detailCard(new EmptyStateCard({}, {}))
    , m_overview(new OverviewView({
          .onAdd = [this] { m_controller.windowState().setEditorState(EditorState::forNewAccount()); },
          .onSelect
          = [this](const QUuid &id) { m_controller.windowState().setSelection(SidebarSelection::ofAccount(id)); },
          .onClearSampleData = [this] { m_controller.windowState().setSampleClearConfirmationShown(true); },
      }))
    , m_urlOpener(std::make_shared<DesktopUrlOpener>())
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setMinimumWidth(kSidebarMinimumWidth);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("detail"));
    detail->setAutoFillBackground(true);
    QPalette detailPalette = detail->palette();
    detailPalette.setColor(QPalette::Window, Palette::windowBackground());
    detail->setPalette(detailPalette);
    m_detailCard->setObjectName(QStringLiteral("detailCard"));
    auto *cardLayout = new QVBoxLayout(m_cardPage);
    cardLayout->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    cardLayout->addStretch(1);
    cardLayout->addWidget(m_detailCard);
    cardLayout->addStretch(1);
    // The dashboard pads itself and scrolls; it stays alive across selections so its choices and scroll are kept.
    m_detailStack->addWidget(m_cardPage);
    m_detailStack->addWidget(m_overview);
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(m_detailStack);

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
    // callback of a widget they would rebuild.
    const WindowState &state = m_controller.windowState();
    connect(&m_controller, &MainWindowController::accountsChanged, this, [this] { scheduleUpdate(); });
    connect(&m_controller, &MainWindowController::accountChanged, this, [this] { scheduleUpdate(); });
    connect(&state, &WindowState::selectionChanged, this, [this] { scheduleUpdate(); });
    connect(&state, &WindowState::deleteConfirmationChanged, this, [this] { syncDeleteDialog(); });
    connect(&state, &WindowState::sampleClearConfirmationChanged, this, [this] { syncSampleClearDialog(); });
    // The first-run wizard, as a sheet over this window.
    connect(&m_controller, &MainWindowController::onboardingRequested, this,
        [this] { OnboardingLauncher::open(m_controller, window()); });
    connect(&state, &WindowState::editorStateChanged, this, [this] { syncEditor(); });

    updateViews();
}

ContentView::~ContentView() = default;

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
    const SidebarSelection &selection = state.selection();
    if (selection.kind != SidebarSelection::Kind::account) {
        // The overview and each provider share the dashboard, with every account or that provider's.
        OverviewView::Input input { QObject::tr("Overview"), {}, m_controller.clock().now() };
        if (selection.kind == SidebarSelection::Kind::provider)
            input.title = displayName(selection.provider);
        for (const auto &account : m_controller.accounts()) {
            if (selection.kind == SidebarSelection::Kind::overview || account->provider() == selection.provider)
                input.accounts.push_back(account);
        }
        if (m_dashboardSelection && *m_dashboardSelection != selection && m_overview->isVisible())
            m_overview->resetViewState();
        m_dashboardSelection = selection;
        m_overview->setInput(std::move(input));
        m_detailStack->setCurrentWidget(m_overview);
        return;
    }
    m_dashboardSelection.reset();
    m_detailStack->setCurrentWidget(m_cardPage);
    const DetailContent content = DetailContent::forSelection(state.selection(), m_controller.accounts());
    m_detailCard->setInput({ content.title, content.message, content.actionTitle });
    EmptyStateCard::Callbacks callbacks;
    switch (content.kind) {
    case DetailContent::Kind::noAccounts:
        callbacks.action = [&state] { state.setEditorState(EditorState::forNewAccount()); };
        break;
    case DetailContent::Kind::accountUnavailable:
        callbacks.action = [&state] { state.setSelection(SidebarSelection::overview()); };
        break;
    case DetailContent::Kind::accountsPending:
        break;
    }
    m_detailCard->setCallbacks(callbacks);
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

void ContentView::syncEditor()
{
    const std::optional<EditorState> &request = m_controller.windowState().editorState();
    if (!request || (m_editor && m_editorID == request->id()))
        return;
    if (m_editor) {
        // Replaced by a request for another account: the open editor closes without saving.
        AccountEditorDialog *replaced = m_editor;
        m_editor = nullptr;
        replaced->reject();
    }
    const std::optional<QUuid> accountID
        = request->kind == EditorState::Kind::edit ? std::optional<QUuid>(request->accountID) : std::nullopt;
    auto *editor = new AccountEditorDialog(m_controller.makeEditorSession(accountID, m_urlOpener), window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    m_editorID = request->id();
    connect(editor, &AccountEditorDialog::accountSaved, this, [this](const QUuid &id, bool edited) {
        if (edited)
            m_controller.windowState().setSelection(SidebarSelection::ofAccount(id));
    });
    connect(editor, &QDialog::finished, this, [this, editor] {
        if (m_editor != editor)
            return;
        m_editor = nullptr;
        m_controller.windowState().setEditorState(std::nullopt);
    });
    editor->open();
}

} // namespace tallyvane
