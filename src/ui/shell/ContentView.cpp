#include "ui/shell/ContentView.h"

#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/shell/CommandBus.h"
#include "ui/shell/ConfirmationDialog.h"
#include "ui/shell/DetailContent.h"
#include "ui/shell/SidebarView.h"
#include "ui/theme/Palette.h"
#include "workspace/Workspace.h"

#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace tallyvane {

ContentView::ContentView(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_workspace(new Workspace(store, settings, std::move(clock), std::move(notifier), this))
    , m_sidebar(new SidebarView({
          .onSelect = [this](const SidebarSelection &selection) { m_workspace->setSelection(selection); },
          .onAdd = [this] { setEditorState(EditorState::forNewAccount()); },
          .onEdit = [this](const QUuid &id) { setEditorState(EditorState::forAccount(id)); },
          .onDelete = [this](const QUuid &id) { m_workspace->requestDelete(id); },
      }))
    , m_detailCard(new EmptyStateCard({}, {}))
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
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    detailLayout->addStretch(1);
    detailLayout->addWidget(m_detailCard);
    detailLayout->addStretch(1);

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
    connect(&store, &AccountStore::accountsChanged, this, [this] { scheduleUpdate(); });
    connect(&store, &AccountStore::accountChanged, this, [this] { scheduleUpdate(); });
    connect(m_workspace, &Workspace::selectionChanged, this, [this] { scheduleUpdate(); });
    connect(m_workspace, &Workspace::deleteConfirmationChanged, this, [this] { showDeleteConfirmation(); });
    connect(m_workspace, &Workspace::sampleClearConfirmationChanged, this, [this] { showSampleClearConfirmation(); });

    CommandBus &bus = CommandBus::instance();
    connect(&bus, &CommandBus::addAccount, this, [this] { setEditorState(EditorState::forNewAccount()); });
    connect(&bus, &CommandBus::refreshAccounts, this, [this] { m_workspace->refreshSelection(); });
    connect(&bus, &CommandBus::deleteSelectedAccount, this, [this] {
        const SidebarSelection &selection = m_workspace->selection();
        if (selection.kind == SidebarSelection::Kind::account)
            m_workspace->requestDelete(selection.accountID);
    });

    updateViews();
}

ContentView::~ContentView() = default;

void ContentView::setEditorState(const std::optional<EditorState> &state)
{
    if (m_editorState == state)
        return;
    m_editorState = state;
    emit editorStateChanged();
}

void ContentView::finishOnboarding()
{
    m_settings.setOnboardingCompleted(true);
    dismissOnboarding();
}

void ContentView::dismissOnboarding()
{
    if (!m_showOnboarding)
        return;
    m_showOnboarding = false;
    emit onboardingDismissed();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        startUp();
    }
}

void ContentView::startUp()
{
    // Migration, the automatic refresh's baseline, the permission request and the tick, in that order.
    m_workspace->startUp();
    m_sidebar->setFocus();
    if (!m_workspace->accounts().empty()) {
        // Accounts added some other way mean the wizard has nothing left to do.
        m_settings.setOnboardingCompleted(true);
    } else if (!m_settings.onboardingCompleted()) {
        // Deferred so the window is on screen before the wizard opens over it.
        QTimer::singleShot(0, this, [this] {
            m_showOnboarding = true;
            emit onboardingRequested();
        });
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
    const Instant now = m_clock->now();
    SidebarView::Input input;
    for (const auto &account : m_workspace->accounts())
        input.accounts.push_back(SidebarEntry::from(*account, now));
    input.selection = m_workspace->selection();
    m_sidebar->setInput(std::move(input));
    updateDetail();
}

void ContentView::updateDetail()
{
    const DetailContent content = DetailContent::forSelection(m_workspace->selection(), m_workspace->accounts());
    m_detailCard->setInput({ content.title, content.message, content.actionTitle });
    EmptyStateCard::Callbacks callbacks;
    switch (content.kind) {
    case DetailContent::Kind::noAccounts:
        callbacks.action = [this] { setEditorState(EditorState::forNewAccount()); };
        break;
    case DetailContent::Kind::accountUnavailable:
        callbacks.action = [this] { m_workspace->setSelection(SidebarSelection::overview()); };
        break;
    case DetailContent::Kind::accountsPending:
        break;
    }
    m_detailCard->setCallbacks(callbacks);
}

void ContentView::showDeleteConfirmation()
{
    syncDialog(m_deleteDialog, m_workspace->showDeleteConfirmation(), ConfirmationDialog::deleteAccount(),
        QStringLiteral("deleteConfirmation"), [this](bool confirmed) {
            if (confirmed)
                m_workspace->deleteSelectedAccount();
            m_workspace->setShowDeleteConfirmation(false);
        });
}

void ContentView::showSampleClearConfirmation()
{
    syncDialog(m_sampleClearDialog, m_workspace->showSampleClearConfirmation(), ConfirmationDialog::clearSampleData(),
        QStringLiteral("sampleClearConfirmation"), [this](bool confirmed) {
            if (confirmed)
                m_workspace->clearSampleData();
            m_workspace->setShowSampleClearConfirmation(false);
        });
}

void ContentView::syncDialog(QPointer<QMessageBox> &dialog, bool shown, const ConfirmationDialog::Texts &texts,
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

} // namespace tallyvane
