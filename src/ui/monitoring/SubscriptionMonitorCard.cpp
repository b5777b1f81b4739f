/*
 * Builds the detailed card for one account from an Input value. Input::from derives every shown
 * string and metric row from the account and, when present, its snapshot, at the instant `now`.
 * The card is built in parts: startBuilding swaps in a fresh contents widget holding the header
 * and records how many body parts remain (one without a snapshot, two with one), buildNextPart
 * adds the next part on each call, and finishBuilding adds whatever is left. The plain constructor
 * builds everything at once, the InParts one leaves the body parts to the caller, and setInput
 * rebuilds the whole card only when the input differs.
 */
#include "ui/monitoring/SubscriptionMonitorCard.h"

#include "domain/AccountKind.h"
#include "domain/DisplayFormatters.h"
#include "domain/UsageUnit.h"
#include "store/ProviderAccount.h"
#include "ui/components/AgentBudgetPanel.h"
#include "ui/components/ModelBreakdown.h"
#include "ui/components/ProviderLogo.h"
#include "ui/components/PulseBadge.h"
#include "ui/components/SourceBadge.h"
#include "ui/components/SparklineChart.h"
#include "ui/components/StatusBadge.h"
#include "ui/monitoring/AdditionalMetricRow.h"
#include "ui/monitoring/HorizonPanel.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/OverviewRules.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kCardSpacing = 14;
constexpr int kHeaderSpacing = 12;
constexpr int kMinimumStatusGap = 8;
constexpr qreal kLogoSize = 22;
constexpr int kLogoFrame = 32;
constexpr int kLogoRadius = 9;
constexpr qreal kLogoFillOpacity = 0.12;
constexpr int kNameSpacing = 3;
constexpr int kScopeSpacing = 8;
constexpr int kStatusSpacing = 5;
constexpr int kBadgeSpacing = 6;
constexpr int kPanelRowSpacing = 12;
constexpr int kCalloutSpacing = 8;
constexpr int kCalloutPadding = 2;
constexpr int kSignalsSpacing = 8;
constexpr int kFooterSpacing = 14;
constexpr int kCaptionSpacing = 3;
constexpr int kNoSnapshotSpacing = 10;
constexpr int kNoSnapshotSymbol = 18;

// Sets the object name and returns the same label, so it can wrap a label right where it is added.
QLabel *named(QLabel *label, const char *name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

SubscriptionMonitorCard::Input SubscriptionMonitorCard::Input::from(const ProviderAccount &account, Instant now)
{
    Input input;
    input.provider = account.provider();
    input.displayName = account.displayName();
    // Reads as "<provider> · #<short id> · <account kind>".
    input.identityLine = tallyvane::displayName(input.provider) + QStringLiteral(" · #") + account.shortIdentifier()
        + QStringLiteral(" · ") + title(account.accountKind());
    // Scopes are shown as stored: a scope of blanks still gets its label.
    if (const QString scope = account.modelScopeText(); !scope.isEmpty())
        input.scopeLabels.push_back({ QStringLiteral("cpu"), scope });
    if (const QString scope = account.agentScopeText(); !scope.isEmpty())
        input.scopeLabels.push_back({ QStringLiteral("person.crop.circle.badge.checkmark"), scope });
    // A count of zero or below adds no agents label.
    if (const qint64 agents = account.configuredAgentCount(); agents >= 1)
        input.scopeLabels.push_back({ QStringLiteral("person.3.fill"), QObject::tr("%1 agents").arg(agents) });
    if (const auto renewal = account.renewalDate())
        input.scopeLabels.push_back(
            { QStringLiteral("calendar"), QObject::tr("Renews %1").arg(DisplayFormatters::dateTime(renewal)) });
    input.pulse = account.pulse(now);
    input.status = account.effectiveSyncStatus(now);
    input.updatedText = QObject::tr("Updated %1").arg(DisplayFormatters::relative(account.lastRefreshAt(), now));
    input.syncMessage = account.syncMessage();

    // A local copy of the full snapshot, series included, since the unit caption below reads its
    // history.
    const std::optional<UsageSnapshot> snapshot = account.snapshot();
    // Without a snapshot, hasSnapshot stays false and every snapshot-derived field keeps its
    // default; the card then shows only the header and the note with the sync message.
    if (!snapshot)
        return input;
    input.hasSnapshot = true;
    input.source = snapshot->source;
    for (const UsageWindow &window : snapshot->shortTermWindows())
        input.shortTerm.push_back(HorizonMetricRow::Input::from(window, now));
    for (const UsageWindow &window : snapshot->weeklyWindows())
        input.weekly.push_back(HorizonMetricRow::Input::from(window, now));
    input.modelSummaries = snapshot->modelSummaries;
    input.budgets = account.agentBudgets();
    // Set only for a billing-only snapshot; addDetails shows the callout just when it holds a
    // value.
    if (OverviewRules::isBillingOnly(snapshot))
        input.billingOnlyHealth = snapshot->billingHealth();
    input.additional = snapshot->additionalWindows();
    // The caption follows the unit of the first history entry; an empty history shows "No history"
    // instead.
    input.unitCaption = snapshot->history.empty()
        ? QObject::tr("No history")
        : MonitoringParts::capitalizedWords(title(snapshot->history.front().unit));
    input.trend = account.trendHistory();
    const std::optional<Instant> reset = snapshot->nextReset();
    input.resetCountdown = DisplayFormatters::resetCountdown(reset, now);
    // With no reset reported, the countdown gets std::nullopt and the date line falls back to a
    // fixed text.
    input.resetDate = reset ? DisplayFormatters::dateTime(reset) : QObject::tr("No reset reported");
    return input;
}

SubscriptionMonitorCard::SubscriptionMonitorCard(const Input &input, QWidget *parent)
    : SubscriptionMonitorCard(input, InParts {}, parent)
{
    // Builds the body parts the delegated constructor left, so the card is complete on return.
    finishBuilding();
}

// Leaves the card with only the header; the caller adds the body through buildNextPart while
// hasPartsLeft() is true.
SubscriptionMonitorCard::SubscriptionMonitorCard(const Input &input, InParts, QWidget *parent)
    : RoundedBox(RoundedBox::material(Metrics::kCardRadius), parent)
    , m_input(input)
{
    setObjectName(QStringLiteral("monitorCard"));
    auto *layout = MonitoringParts::column(this, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    startBuilding();
}

void SubscriptionMonitorCard::setInput(const Input &input)
{
    // An equal input keeps the current widgets as they are, with no rebuild.
    if (input == m_input)
        return;
    m_input = input;
    // A changed input rebuilds header and body in one go.
    build();
}

void SubscriptionMonitorCard::build()
{
    startBuilding();
    finishBuilding();
}

void SubscriptionMonitorCard::finishBuilding()
{
    while (hasPartsLeft())
        buildNextPart();
}

void SubscriptionMonitorCard::startBuilding()
{
    // Built whole: the card has no callbacks of its own, so nothing of it is running while it is replaced.
    delete m_contents;
    // Deleting the old contents takes its children and its place in the card's layout with it; the
    // new widget starts with only the header.
    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("contents"));
    auto *stack = MonitoringParts::column(m_contents, kCardSpacing);
    stack->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);
    stack->addWidget(makeHeader());
    // layout() is the column made in the constructor, which holds just this contents widget.
    layout()->addWidget(m_contents);
    // The body: a note without a snapshot; with one, the two horizon panels, then everything below them.
    m_partsLeft = m_input.hasSnapshot ? 2 : 1;
}

void SubscriptionMonitorCard::buildNextPart()
{
    // Calling with no parts left does nothing.
    if (m_partsLeft == 0)
        return;
    // The contents layout is the column set up in startBuilding, so the cast holds.
    auto *stack = static_cast<QBoxLayout *>(m_contents->layout());
    // Trace: with a snapshot m_partsLeft starts at 2, so the first call adds the panels and the
    // second the details; without one it starts at 1 and the single call adds the note.
    if (!m_input.hasSnapshot)
        addNoSnapshotBody(stack);
    else if (m_partsLeft == 2)
        addPanels(stack);
    else
        addDetails(stack);
    --m_partsLeft;
    // A card rebuilt in view shows its new contents now; a card not yet shown lays them out only once it is, at its
    // real width (showing them here would lay the whole card out at a width it never gets).
    if (m_partsLeft == 0 && isVisible())
        m_contents->show();
}

// The note: a warning symbol beside a title and the account's wrapped sync message.
void SubscriptionMonitorCard::addNoSnapshotBody(QBoxLayout *stack)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("noSnapshot"));
    auto *row = MonitoringParts::row(body, kNoSnapshotSpacing);
    row->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.circle"), kNoSnapshotSymbol, Palette::secondaryText()), 0,
        Qt::AlignVCenter);
    // A layout with no widget of its own, nested into the row with stretch 1 so the message takes
    // the spare width.
    auto *texts = MonitoringParts::column(nullptr, Metrics::kTightSpacing);
    texts->addWidget(named(Labels::plain(tr("No snapshot yet"), TextStyle::subheadline, Palette::text(), QFont::Medium),
        "noSnapshotTitle"));
    auto *message
        = named(Labels::wrapped(m_input.syncMessage, TextStyle::caption, Palette::secondaryText()), "syncMessage");
    texts->addWidget(message);
    row->addLayout(texts, 1);
    stack->addWidget(body);
}

QWidget *SubscriptionMonitorCard::makeHeader()
{
    using namespace MonitoringParts;
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *row = MonitoringParts::row(header, kHeaderSpacing);

    // A 32-pixel tinted tile with the 22-pixel logo placed by hand, as a child with no layout.
    auto *logoTile = new RoundedBox(RoundedBox::tinted(Palette::accent(), kLogoFillOpacity, kLogoRadius));
    logoTile->setFixedSize(kLogoFrame, kLogoFrame);
    auto *logo = new ProviderLogo({ m_input.provider, kLogoSize }, logoTile);
    logo->setObjectName(QStringLiteral("logo"));
    Labels::setColor(logo, Palette::accent());
    // Centred: (32 - 22) / 2 = 5 pixels from the tile's left and top edges.
    logo->setGeometry(
        (kLogoFrame - int(kLogoSize)) / 2, (kLogoFrame - int(kLogoSize)) / 2, int(kLogoSize), int(kLogoSize));
    row->addWidget(logoTile, 0, Qt::AlignTop);

    auto *names = new QWidget;
    auto *nameStack = column(names, kNameSpacing);
    auto *name = elided(m_input.displayName, TextStyle::headline, Palette::text());
    name->setObjectName(QStringLiteral("displayName"));
    nameStack->addWidget(name);
    auto *identity = elided(m_input.identityLine, TextStyle::caption, Palette::secondaryText());
    identity->setObjectName(QStringLiteral("identity"));
    nameStack->addWidget(identity);
    auto *scopes = new QWidget;
    scopes->setObjectName(QStringLiteral("scopes"));
    auto *scopeRow = MonitoringParts::row(scopes, kScopeSpacing);
    // One symbol label per scope entry, in Input order; the trailing stretch keeps them packed to
    // the left.
    for (const ScopeLabel &label : m_input.scopeLabels)
        scopeRow->addWidget(symbolLabel(label.symbol, label.text, TextStyle::caption2, Palette::secondaryText()));
    scopeRow->addStretch(1);
    nameStack->addWidget(scopes);
    row->addWidget(names, 1, Qt::AlignTop);
    // Keeps at least this gap between the names and the status column when the names take all the
    // spare width.
    row->addSpacing(kMinimumStatusGap);

    auto *status = new QWidget;
    auto *statusStack = column(status, kStatusSpacing);
    auto *badges = new QWidget;
    auto *badgeRow = MonitoringParts::row(badges, kBadgeSpacing);
    auto *pulse = new PulseBadge({ m_input.pulse });
    pulse->setObjectName(QStringLiteral("pulseBadge"));
    badgeRow->addWidget(pulse);
    auto *statusBadge = new StatusBadge({ m_input.status });
    statusBadge->setObjectName(QStringLiteral("statusBadge"));
    badgeRow->addWidget(statusBadge);
    statusStack->addWidget(badges, 0, Qt::AlignRight);
    // The source badge appears only when the snapshot reported a source.
    if (m_input.source) {
        auto *source = new SourceBadge({ *m_input.source });
        source->setObjectName(QStringLiteral("sourceBadge"));
        statusStack->addWidget(source, 0, Qt::AlignRight);
    }
    statusStack->addWidget(
        named(Labels::plain(m_input.updatedText, TextStyle::caption2, Palette::secondaryText()), "updated"), 0,
        Qt::AlignRight);
    row->addWidget(status, 0, Qt::AlignTop);
    return header;
}

// Short-term and weekly panels side by side; equal stretch gives each half of the row.
void SubscriptionMonitorCard::addPanels(QBoxLayout *stack)
{
    auto *panels = new QWidget;
    auto *panelRow = MonitoringParts::row(panels, kPanelRowSpacing);
    auto *shortTerm = new HorizonPanel({ tr("Short term"), QStringLiteral("bolt.fill"), m_input.shortTerm });
    shortTerm->setObjectName(QStringLiteral("shortTermPanel"));
    auto *weekly = new HorizonPanel({ tr("Weekly"), QStringLiteral("calendar"), m_input.weekly });
    weekly->setObjectName(QStringLiteral("weeklyPanel"));
    panelRow->addWidget(shortTerm, 1, Qt::AlignTop);
    panelRow->addWidget(weekly, 1, Qt::AlignTop);
    stack->addWidget(panels);
}

// Adds, in this order, the model breakdown, the agent budgets, the billing-only callout and the
// other signals, each only when its input holds something, then the footer, which is always added.
void SubscriptionMonitorCard::addDetails(QBoxLayout *stack)
{

    if (!m_input.modelSummaries.empty()) {
        auto *models = new ModelBreakdown({ m_input.modelSummaries });
        models->setObjectName(QStringLiteral("modelBreakdown"));
        stack->addWidget(models);
    }
    if (!m_input.budgets.empty()) {
        auto *budgets = new AgentBudgetPanel({ m_input.budgets });
        budgets->setObjectName(QStringLiteral("agentBudgets"));
        stack->addWidget(budgets);
    }
    if (m_input.billingOnlyHealth) {
        auto *callout = new QWidget;
        callout->setObjectName(QStringLiteral("billingOnly"));
        auto *row = MonitoringParts::row(callout, kCalloutSpacing);
        row->setContentsMargins(0, kCalloutPadding, 0, kCalloutPadding);
        // The card symbol is two pixels larger than the caption text size.
        row->addWidget(new SymbolView(QStringLiteral("creditcard.fill"), Typography::pixelSize(TextStyle::caption) + 2,
                           Palette::secondaryText()),
            0, Qt::AlignVCenter);
        auto *text = Labels::wrapped(tr("Billing-only signal — no short-term or weekly quota is published"),
            TextStyle::caption, Palette::secondaryText());
        row->addWidget(text, 1);
        row->addWidget(new PulseBadge({ *m_input.billingOnlyHealth }), 0, Qt::AlignVCenter);
        stack->addWidget(callout);
    }
    if (!m_input.additional.empty()) {
        auto *otherSignals = new QWidget;
        otherSignals->setObjectName(QStringLiteral("otherSignals"));
        auto *column = MonitoringParts::column(otherSignals, kSignalsSpacing);
        column->setContentsMargins(0, kCalloutPadding, 0, 0);
        column->addWidget(
            Labels::plain(tr("Other tracked signals"), TextStyle::caption, Palette::secondaryText(), QFont::DemiBold));
        // One row per additional window, in the order additionalWindows returned them.
        for (const UsageWindow &window : m_input.additional)
            column->addWidget(new AdditionalMetricRow(window));
        stack->addWidget(otherSignals);
    }

    // Footer: trend caption and sparkline on the left, a stretch, then the reset caption aligned
    // right.
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer"));
    auto *footerRow = MonitoringParts::row(footer, kFooterSpacing);
    auto *trendCaption = MonitoringParts::column(nullptr, kCaptionSpacing);
    trendCaption->addWidget(Labels::plain(tr("Daily trend"), TextStyle::caption, Palette::text(), QFont::Medium));
    trendCaption->addWidget(
        named(Labels::plain(m_input.unitCaption, TextStyle::caption2, Palette::secondaryText()), "unitCaption"));
    footerRow->addLayout(trendCaption);
    // Draws the account's trend history, which Input::from reads from the account rather than from
    // the snapshot.
    auto *sparkline = new SparklineChart({ m_input.trend });
    sparkline->setObjectName(QStringLiteral("sparkline"));
    footerRow->addWidget(sparkline, 0, Qt::AlignVCenter);
    footerRow->addStretch(1);
    auto *resetCaption = MonitoringParts::column(nullptr, kCaptionSpacing);
    resetCaption->addWidget(
        Labels::plain(tr("Next reset"), TextStyle::caption, Palette::text(), QFont::Medium), 0, Qt::AlignRight);
    resetCaption->addWidget(
        named(Labels::plain(m_input.resetCountdown, TextStyle::caption, Palette::text()), "resetCountdown"), 0,
        Qt::AlignRight);
    resetCaption->addWidget(
        named(Labels::plain(m_input.resetDate, TextStyle::caption2, Palette::secondaryText()), "resetDate"), 0,
        Qt::AlignRight);
    footerRow->addLayout(resetCaption);
    stack->addWidget(footer);
}

} // namespace tallyvane
