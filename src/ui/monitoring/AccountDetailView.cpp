/*
 * Builds the account page: a scroll area with a width-capped column of blocks (header, connection
 * panel, two callouts, allowances, two trends, provenance, empty card) and toolbar actions for
 * refresh and edit. Every block is made once in the constructor. setInput fills the blocks and
 * shows or hides each one from an Input that AccountDetailRules produces. User actions go out
 * through m_callbacks; the view does not change the account itself. At most one sign-out question
 * is open at a time; it is held in m_logoutDialog and closed when it no longer applies.
 */
#include "ui/monitoring/AccountDetailView.h"

#include "ui/components/ConfirmationDialog.h"
#include "ui/components/FocusScroll.h"
#include "ui/monitoring/AccountDetailRules.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kToolbarIconSize = 16;

} // namespace

// Most blocks start with empty inputs and are filled by the setInput call at the end of the
// constructor.
AccountDetailView::AccountDetailView(const Input &input, const Callbacks &callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(callbacks)
    , m_scroll(new QScrollArea)
    , m_header(new AccountHeaderView(input.header))
    , m_connection(new ConnectionPanel(input.connection, {}))
    , m_warning(new WarningCallout({}))
    , m_billingOnly(new BillingOnlyCallout({}))
    , m_allowances(new AllowancesSection({}))
    , m_recentUsage(new TrendSection({}))
    , m_billingTrend(new TrendSection({}))
    , m_provenance(new ProvenanceSection({}))
    , m_empty(new EmptyStateCard({}, {}))
    , m_refreshAction(new QAction(this))
    , m_editAction(new QAction(ActionText::escaped(tr("Edit")), this))
{
    setObjectName(QStringLiteral("accountPage"));
    m_header->setObjectName(QStringLiteral("header"));
    m_connection->setObjectName(QStringLiteral("connectionPanel"));
    m_warning->setObjectName(QStringLiteral("warningCallout"));
    m_billingOnly->setObjectName(QStringLiteral("billingOnlyCallout"));
    m_allowances->setObjectName(QStringLiteral("allowances"));
    m_recentUsage->setObjectName(QStringLiteral("recentUsage"));
    m_billingTrend->setObjectName(QStringLiteral("billingTrend"));
    m_provenance->setObjectName(QStringLiteral("provenance"));
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_refreshAction->setObjectName(QStringLiteral("toolbarRefresh"));
    m_refreshAction->setIcon(Symbol::icon(QStringLiteral("arrow.clockwise"), Palette::text(), kToolbarIconSize));
    m_editAction->setObjectName(QStringLiteral("toolbarEdit"));

    // Every action asks the host; the host's answer comes back as a new input on a later turn.
    const auto refresh = [this] {
        if (m_callbacks.onRefresh)
            m_callbacks.onRefresh();
    };
    const auto edit = [this] {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit();
    };
    connect(m_refreshAction, &QAction::triggered, this, refresh);
    connect(m_editAction, &QAction::triggered, this, edit);
    // The lambdas read m_callbacks when they fire, so callbacks replaced later by setCallbacks
    // still take effect. Sign-out first opens a confirmation instead of calling onLogout directly.
    m_connection->setCallbacks({ refresh, edit, [this] { openLogoutConfirmation(); } });
    m_empty->setCallbacks({ refresh });

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("column"));
    column->setMaximumWidth(kMaximumColumnWidth);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kBlockSpacing);
    // The order of this list is the order of the blocks on the page.
    for (QWidget *block : std::initializer_list<QWidget *> { m_header, m_connection, m_warning, m_billingOnly,
             m_allowances, m_recentUsage, m_billingTrend, m_provenance, m_empty })
        stack->addWidget(block);
    // The stretch keeps the blocks at the top when they are shorter than the viewport.
    stack->addStretch(1);

    // The column keeps to the leading side of a wide window; the rest is background.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(0);
    // The column takes the stretch up to kMaximumColumnWidth; any width beyond that goes to the
    // trailing stretch.
    row->addWidget(column, 1);
    row->addStretch(0);

    m_scroll->setObjectName(QStringLiteral("scroll"));
    // The content follows the viewport's width, and the horizontal bar is always off, so only
    // vertical scrolling happens.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes from control to control and the area scrolls each one into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    FocusScroll::follow(m_scroll);
    m_scroll->setWidget(content);
    // Filling the viewport paints the window background behind the transparent content.
    m_scroll->viewport()->setAutoFillBackground(true);
    QPalette background = m_scroll->viewport()->palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    m_scroll->viewport()->setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // The first input takes the same show/hide path as every later one, once the layout exists.
    setInput(input);
}

AccountDetailView::~AccountDetailView() = default;

void AccountDetailView::setCallbacks(const Callbacks &callbacks)
{
    m_callbacks = callbacks;
}

void AccountDetailView::setInput(const Input &input)
{
    // The account comparison must happen before m_input is overwritten. A question opened for the
    // previous account must not outlive it.
    const bool otherAccount = input.accountID != m_input.accountID;
    m_input = input;
    if (otherAccount && m_logoutDialog)
        m_logoutDialog->reject();
    // The question belongs to an account that can sign out; once it cannot (signed out elsewhere), it goes.
    if (!input.connection.showsSignOut && m_logoutDialog)
        m_logoutDialog->reject();

    m_header->setInput(input.header);
    m_connection->setInput(input.connection);
    m_refreshAction->setText(ActionText::escaped(input.toolbarRefreshTitle));
    m_refreshAction->setEnabled(input.refreshEnabled);

    // With no snapshot, only the empty card shows, and allowances, recent usage and provenance
    // hide.
    const bool hasSnapshot = input.sections.has_value();
    m_empty->setVisible(!hasSnapshot);
    m_empty->setInput(input.emptyState);
    m_allowances->setVisible(hasSnapshot);
    m_recentUsage->setVisible(hasSnapshot);
    m_provenance->setVisible(hasSnapshot);
    // With no snapshot, a default Sections leaves every optional empty, so the warning,
    // billing-only and billing-trend blocks hide as well.
    const Sections &sections = hasSnapshot ? *input.sections : Sections {};
    m_warning->setVisible(sections.warning.has_value());
    // Inputs are pushed only to blocks that are shown; hidden blocks keep their last input.
    if (sections.warning)
        m_warning->setInput(*sections.warning);
    m_billingOnly->setVisible(sections.billingOnly.has_value());
    if (sections.billingOnly)
        m_billingOnly->setInput(*sections.billingOnly);
    m_billingTrend->setVisible(sections.billingTrend.has_value());
    if (sections.billingTrend)
        m_billingTrend->setInput(*sections.billingTrend);
    if (hasSnapshot) {
        m_allowances->setInput(sections.allowances);
        m_recentUsage->setInput(sections.recentUsage);
        m_provenance->setInput(sections.provenance);
    }
}

void AccountDetailView::openLogoutConfirmation()
{
    // A second request while the question is open does nothing, so at most one dialog exists.
    if (m_logoutDialog)
        return;
    m_logoutDialog = ConfirmationDialog::open(
        this, AccountDetailRules::logoutConfirmation(), QStringLiteral("logoutConfirmation"), [this](bool confirmed) {
            // The handle is cleared before onLogout runs, so the host's response can open a new
            // question or call setInput without meeting a stale dialog.
            m_logoutDialog.clear();
            if (confirmed && m_callbacks.onLogout)
                m_callbacks.onLogout();
        });
}

} // namespace tallyvane
