/*
 * Hosts an AccountEditorSession in a window-modal dialog. The sections send every field change and
 * action back to the session through callbacks, and the session's formChanged signal drives
 * refresh, which pushes the whole form into each section, the title and the error row. Save asks
 * the session to save and reveals the error row when that fails, while the session's saved signal
 * re-emits accountSaved and accepts the dialog. The initial focus is placed once, on the first
 * show.
 */
#include "ui/editor/AccountEditorDialog.h"

#include "ui/components/DialogKeys.h"
#include "ui/components/FocusMark.h"
#include "ui/components/FocusScroll.h"
#include "ui/components/ShownFocus.h"
#include "ui/editor/AdvancedDetailsSection.h"
#include "ui/editor/AuthenticationSection.h"
#include "ui/editor/BudgetsSection.h"
#include "ui/editor/EditorRules.h"
#include "ui/editor/EditorTile.h"
#include "ui/editor/ManualAllowanceSection.h"
#include "ui/editor/SubscriptionSection.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "workspace/editor/AccountEditorSession.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kErrorSymbolSize = 13;

} // namespace

AccountEditorDialog::AccountEditorDialog(std::unique_ptr<AccountEditorSession> session, QWidget *parent)
    : QDialog(parent)
    , m_session(std::move(session))
    , m_title(Labels::plain(QString(), TextStyle::title2, Palette::text(), QFont::Bold))
    , m_errorRow(new QWidget)
    , m_errorMessage(Labels::plain(QString(), TextStyle::caption, Palette::red(), QFont::DemiBold))
    , m_cancel(new QPushButton(QStringLiteral("Cancel")))
    , m_save(new QPushButton(QStringLiteral("Save")))
{
    setObjectName(QStringLiteral("accountEditor"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kIdealWidth, kIdealHeight);

    // One edit callback is shared by every section that only changes form fields; each change is
    // forwarded to the session unchanged.
    const EditorEdit edit = [this](const EditorFormChange &change) { m_session->edit(change); };
    m_subscription = new SubscriptionSection(
        { .onChooseProvider = [this](AIProvider provider) { m_session->chooseProvider(provider); }, .onEdit = edit });
    m_authentication = new AuthenticationSection({
        .onOpenProviderPage = [this] { m_session->openProviderAuth(); },
        .onChooseSecondTile = [this] { m_session->chooseSecondTile(); },
        .onTestConnection = [this] { m_session->testConnection(); },
        .onRefreshConnection = [this] { m_session->refreshConnection(); },
        .onLogout = [this] { m_session->logoutConnection(); },
        .onEdit = edit,
    });
    m_manual = new ManualAllowanceSection(edit);
    m_advanced = new AdvancedDetailsSection(edit);
    m_budgets = new BudgetsSection(edit);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, Metrics::kCardPadding, 0, Metrics::kCardPadding);
    outer->setSpacing(Metrics::kStackSpacing);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setContentsMargins(Metrics::kCardPadding, 0, Metrics::kCardPadding, 0);
    outer->addWidget(m_title);

    // The scroll area is kept so that revealError can later bring the error row into view.
    auto *scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: Tab goes from field to field and the area scrolls each one into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    FocusScroll::follow(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Metrics::kCardPadding, 0, Metrics::kCardPadding, 0);
    column->setSpacing(Metrics::kCardPadding);
    column->addWidget(m_subscription);
    column->addWidget(m_authentication);
    column->addWidget(m_manual);
    column->addWidget(m_advanced);
    column->addWidget(m_budgets);

    m_errorRow->setObjectName(QStringLiteral("errorRow"));
    auto *error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(Metrics::kBadgeSymbolSpacing);
    auto *errorSymbol = new SymbolView(QStringLiteral("exclamationmark.circle.fill"), kErrorSymbolSize, Palette::red());
    errorSymbol->setObjectName(QStringLiteral("errorSymbol"));
    error->addWidget(errorSymbol, 0, Qt::AlignTop);
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    // Long messages wrap inside the column rather than widening it, since the horizontal scroll
    // bar is always off.
    m_errorMessage->setWordWrap(true);
    // Focusable, though not a Tab stop: a failed save puts the focus here so the message is read out.
    m_errorMessage->setFocusPolicy(Qt::ClickFocus);
    FocusMark::attach(m_errorMessage);
    error->addWidget(m_errorMessage, 1);
    column->addWidget(m_errorRow);
    // The stretch keeps the sections packed at the top when the form is shorter than the viewport.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(Metrics::kCardPadding, 0, Metrics::kCardPadding, 0);
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel is not an auto-default button, so giving it the focus does not make it the default in
    // place of Save.
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A false result from save() leads to revealError, which acts only if the error row is already
    // visible; refresh makes it visible when the form carries an error message.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_session->save())
            revealError();
    });
    connect(m_session.get(), &AccountEditorSession::formChanged, this, &AccountEditorDialog::refresh);
    // The signal is emitted before accept() closes the dialog, so receivers get the account id and
    // whether it was an edit while the dialog still exists.
    connect(m_session.get(), &AccountEditorSession::saved, this, [this](const QUuid &id, bool edited) {
        emit accountSaved(id, edited);
        accept();
    });
    // The first refresh fills every section before the dialog is shown; after that, only
    // formChanged calls it.
    refresh();
    DialogKeys::returnPressesFocusedButton(*this);
}

AccountEditorDialog::~AccountEditorDialog() = default;

void AccountEditorDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can repeat; m_shown limits the focus choice to the first one, so later shows
    // keep whatever focus the user left.
    if (m_shown)
        return;
    m_shown = true;
    // A new account starts with its name; the provider tiles come before it only in the reading order. An existing
    // account starts on the tile of its own provider: the focus never rests on another choice, where Space would
    // switch the account's provider.
    if (!m_session->editsExisting()) {
        m_subscription->labelField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The selected tile gets the focus. With none selected, the focus stays where Qt put it; if
    // several were selected, the last one in the loop wins.
    for (EditorTile *tile : m_subscription->tiles()) {
        if (tile->input().isSelected)
            tile->setFocus(Qt::OtherFocusReason);
    }
}

void AccountEditorDialog::revealError()
{
    // If a failed save left no error message, the row stays hidden, and nothing is scrolled or
    // focused.
    if (!m_errorRow->isVisibleTo(this))
        return;
    // The row was just shown at the foot of a long form: lay it out, scroll to it, and give it the focus so a
    // screen reader reads it out (Tab goes on from there).
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The layout requests are flushed twice beforehand, because laying out one level can post a
    // request for the next; this way the row's geometry is current before the area scrolls. The y
    // margin keeps kCardPadding of space around the row.
    m_scroll->ensureWidgetVisible(m_errorRow, 0, Metrics::kCardPadding);
    m_errorMessage->setFocus(Qt::OtherFocusReason);
    DialogKeys::announce(m_errorMessage);
}

void AccountEditorDialog::refresh()
{
    // Each refresh takes one fresh snapshot of the form and hands that same snapshot to every
    // section, so all of them show a single consistent state.
    const EditorSectionInput input { m_session->form(), m_session->editsExisting() };
    const QString title = EditorRules::title(input.editsExisting);
    m_title->setText(title);
    setWindowTitle(title);
    m_subscription->setInput(input);
    m_authentication->setInput(input);
    // The hand-over runs before the manual section is hidden, while it can still hold the focus,
    // and passes the focus to the authentication tile that is now chosen.
    if (input.form.connectionMode != ConnectionMode::manual)
        ShownFocus::handOver(m_manual, m_authentication->chosenTile());
    m_manual->setVisible(input.form.connectionMode == ConnectionMode::manual);
    m_manual->setInput(input);
    m_advanced->setInput(input);
    m_budgets->setInput(input);
    // The row is shown exactly when the form has an error message. Otherwise the label is emptied,
    // so no stale text remains in it.
    m_errorRow->setVisible(input.form.errorMessage.has_value());
    m_errorMessage->setText(input.form.errorMessage.value_or(QString()));
}

} // namespace tallyvane
