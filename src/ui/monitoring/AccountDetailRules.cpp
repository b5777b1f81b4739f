/*
 * Turns a ProviderAccount, a refreshing flag and the current instant into the plain input structs
 * that the account page's views display, without creating a widget. input() is the entry point: it
 * fills the header, connection panel, empty state and refresh titles, and fills sections only when
 * the account has a snapshot. The view uses that to choose between the snapshot blocks and the
 * empty card. The connection mode drives four lookup tables, each a switch with a fallback after
 * it. The snapshot pieces read partly from the snapshot and partly from the account's stored
 * histories.
 */
#include "ui/monitoring/AccountDetailRules.h"

#include "domain/AccountKind.h"
#include "domain/DisplayFormatters.h"
#include "domain/UsageSnapshot.h"
#include "domain/UsageSource.h"
#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"
#include "ui/theme/Palette.h"

#include <QObject>
#include <QStringList>

namespace tallyvane {

namespace {

// Joins the provider name to the account kind in the identity line, and the roster names to each
// other.
const QString kSeparator = QStringLiteral(" · ");

} // namespace

// emptyState is filled even when a snapshot exists, and the view decides whether to show it.
// refreshEnabled is the inverse of isRefreshing, so the toolbar cannot start a second refresh
// while one runs.
AccountDetailView::Input AccountDetailRules::input(const ProviderAccount &account, bool isRefreshing, Instant now)
{
    AccountDetailView::Input result;
    result.accountID = account.id();
    result.header = header(account, now);
    result.connection = connection(account, isRefreshing, now);
    // With no snapshot, sections stays empty; this is the signal the view reads to show the empty
    // card.
    if (const std::optional<UsageSnapshot> snapshot = account.snapshot())
        result.sections = sections(account, *snapshot, now);
    result.emptyState = emptyState(account.connectionMode());
    result.toolbarRefreshTitle = toolbarRefreshTitle(isRefreshing);
    result.refreshEnabled = !isRefreshing;
    return result;
}

AccountHeaderView::Input AccountDetailRules::header(const ProviderAccount &account, Instant now)
{
    AccountHeaderView::Input result;
    result.provider = account.provider();
    result.displayName = account.displayName();
    // Reads as the provider's display name, " · ", then the account kind's title.
    result.identityLine = displayName(account.provider()) + kSeparator + title(account.accountKind());
    const QString plan = account.effectivePlanName();
    // An empty plan leaves planName unset. The auto-detected tag is only added next to a plan that
    // is shown.
    if (!plan.isEmpty()) {
        result.planName = plan;
        if (account.planNameIsDetected())
            result.planDetected
                = AccountHeaderView::Tag { QObject::tr("Auto-detected"), QStringLiteral("wand.and.stars") };
    }
    result.scope = scopeTags(account);
    const std::vector<QString> names = account.agentNames();
    // Names {"a", "b"} give "Roster: a · b"; with no names the roster stays unset.
    if (!names.empty())
        result.roster = QObject::tr("Roster: ") + QStringList(names.begin(), names.end()).join(kSeparator);
    // The status depends on now, as does the relative "Updated" text below.
    result.status = account.effectiveSyncStatus(now);
    if (const std::optional<UsageSnapshot> snapshot = account.snapshot())
        result.source = snapshot->source;
    result.updatedText = QObject::tr("Updated ") + DisplayFormatters::relative(account.lastRefreshAt(), now);
    return result;
}

// Tags come in a fixed order: identity, models, agents, agent count. Each one is present only when
// its own test passes.
std::vector<AccountHeaderView::Tag> AccountDetailRules::scopeTags(const ProviderAccount &account)
{
    std::vector<AccountHeaderView::Tag> tags;
    // Shown as stored: only a text that is exactly empty is left out.
    if (const QString identity = account.identityText(); !identity.isEmpty())
        tags.push_back({ identity, QStringLiteral("person.crop.circle") });
    if (const QString models = account.modelScopeText(); !models.isEmpty())
        tags.push_back({ models, QStringLiteral("cpu") });
    if (const QString agents = account.agentScopeText(); !agents.isEmpty())
        tags.push_back({ agents, QStringLiteral("person.crop.circle.badge.checkmark") });
    // Only a count of 1 or more adds a tag; zero or a negative count adds nothing.
    if (const qint64 count = account.configuredAgentCount(); count >= 1)
        tags.push_back({ DisplayFormatters::count(count) + QObject::tr(" agents"), QStringLiteral("person.3.fill") });
    return tags;
}

ConnectionPanel::Input AccountDetailRules::connection(const ProviderAccount &account, bool isRefreshing, Instant now)
{
    const ConnectionMode mode = account.connectionMode();
    ConnectionPanel::Input result;
    result.icon = connectionIcon(mode);
    result.color = connectionColor(mode);
    result.title = connectionTitle(mode);
    // The table's message is the default; the branch below can replace it.
    result.message = connectionMessage(mode);
    // The last refresh could not read the key: the panel must not say that it is stored.
    if (mode == ConnectionMode::apiKey && account.syncStatus() == SyncStatus::needsAttention
        && UsageProviderError::isUnreadableCredentialSentence(account.syncMessage()))
        result.message = unreadableCredentialMessage();
    // Edit is offered in every mode but mock, and sign-out only with an API key.
    result.status = account.effectiveSyncStatus(now);
    result.refreshTitle = panelRefreshTitle(isRefreshing);
    result.refreshEnabled = !isRefreshing;
    result.showsEditConnection = mode != ConnectionMode::mock;
    result.showsSignOut = mode == ConnectionMode::apiKey;
    return result;
}

AccountDetailView::Sections AccountDetailRules::sections(
    const ProviderAccount &account, const UsageSnapshot &snapshot, Instant now)
{
    AccountDetailView::Sections result;
    // The warning callout exists only when the snapshot carries at least one warning.
    if (!snapshot.warnings.empty())
        result.warning = WarningCallout::Input { snapshot.warnings };
    if (const std::optional<UsageHealth> health = billingOnlyHealth(snapshot))
        result.billingOnly = BillingOnlyCallout::Input { *health };
    // Allowances are always set. They combine the snapshot's windows and model summaries with the
    // account's agent budgets at the given instant.
    result.allowances = { snapshot.windows, now, snapshot.modelSummaries, account.agentBudgets() };
    result.recentUsage = recentUsage(account, snapshot);
    result.billingTrend = billingTrend(account, snapshot);
    result.provenance = provenance(account, snapshot);
    return result;
}

EmptyStateCard::Input AccountDetailRules::emptyState(ConnectionMode mode)
{
    return { QObject::tr("No usage snapshot yet"), emptyMessage(mode), emptyActionTitle(mode) };
}

// These mode tables share one shape: a switch over every mode, then a fallback for a value outside
// the enum. The icon and color tables fall back to the mock entry, and the text tables fall back
// to an empty string.
QString AccountDetailRules::connectionIcon(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::mock:
        return QStringLiteral("wand.and.stars");
    case ConnectionMode::manual:
        return QStringLiteral("pencil.and.outline");
    case ConnectionMode::apiKey:
        return QStringLiteral("key.fill");
    case ConnectionMode::browser:
        return QStringLiteral("globe");
    }
    return QStringLiteral("wand.and.stars");
}

QColor AccountDetailRules::connectionColor(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::mock:
        return Palette::purple();
    case ConnectionMode::manual:
        return Palette::orange();
    case ConnectionMode::apiKey:
        return Palette::accent();
    case ConnectionMode::browser:
        return Palette::teal();
    }
    return Palette::purple();
}

QString AccountDetailRules::connectionTitle(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::mock:
        return QObject::tr("Sample connection");
    case ConnectionMode::manual:
        return QObject::tr("Manual tracking");
    case ConnectionMode::apiKey:
        return QObject::tr("Official API connection");
    case ConnectionMode::browser:
        return QObject::tr("Provider page reference");
    }
    return {};
}

QString AccountDetailRules::connectionMessage(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::mock:
        return QObject::tr("Safe local data — no provider requests are made.");
    case ConnectionMode::manual:
        return QObject::tr("Limits and reset windows are entered by the operator.");
    case ConnectionMode::apiKey:
        return QObject::tr("Credential is stored in the system keychain; refresh is explicit.");
    case ConnectionMode::browser:
        return QObject::tr("Reference link only; choose Manual tracking for usage monitoring. The app never reads "
                           "browser cookies.");
    }
    return {};
}

QString AccountDetailRules::unreadableCredentialMessage()
{
    return QObject::tr("The credential could not be read from the desktop's Secret Service (for example GNOME "
                       "Keyring) at the last refresh; refresh is explicit.");
}

QString AccountDetailRules::emptyMessage(ConnectionMode mode)
{
    switch (mode) {
    case ConnectionMode::mock:
        return QObject::tr("Sample mode is safe to refresh and never sends a provider request.");
    case ConnectionMode::manual:
        return QObject::tr(
            "Enter a limit, choose a real reset time or leave it unprovided, then refresh this account.");
    case ConnectionMode::apiKey:
        return QObject::tr("Refresh is explicit and only uses an official supported provider endpoint.");
    case ConnectionMode::browser:
        return QObject::tr("Reference page only; choose Manual tracking for operator-entered limits. Browser cookies "
                           "are never read by the app.");
    }
    return {};
}

QString AccountDetailRules::emptyActionTitle(ConnectionMode mode)
{
    // Only mock mode offers "Load sample data"; every other mode offers a refresh.
    return mode == ConnectionMode::mock ? QObject::tr("Load sample data") : QObject::tr("Refresh account");
}

// The toolbar and the panel share the busy title but differ when idle: "Refresh" against "Smart
// refresh".
QString AccountDetailRules::toolbarRefreshTitle(bool isRefreshing)
{
    return isRefreshing ? QObject::tr("Refreshing") : QObject::tr("Refresh");
}

QString AccountDetailRules::panelRefreshTitle(bool isRefreshing)
{
    return isRefreshing ? QObject::tr("Refreshing") : QObject::tr("Smart refresh");
}

// Only the combination of an unavailable overall health and an available billing health gives a
// value. Unavailable with unavailable, or any overall health other than unavailable, gives
// nullopt.
std::optional<UsageHealth> AccountDetailRules::billingOnlyHealth(const UsageSnapshot &snapshot)
{
    const UsageHealth billing = snapshot.billingHealth();
    if (snapshot.health() == UsageHealth::unavailable && billing != UsageHealth::unavailable)
        return billing;
    return std::nullopt;
}

TrendSection::Input AccountDetailRules::recentUsage(const ProviderAccount &account, const UsageSnapshot &snapshot)
{
    TrendSection::Input result;
    result.title = QObject::tr("Recent usage");
    result.subtitle = QObject::tr("The trend is scoped to this account and its displayed unit.");
    // The label follows the unit of the snapshot's first history point, and falls back to "Usage"
    // when the history is empty. The points below come from the account's trend history, not the
    // snapshot's.
    result.unitLabel
        = snapshot.history.empty() ? QObject::tr("Usage") : capitalizedWords(title(snapshot.history.front().unit));
    result.caption = QObject::tr("Persisted daily view · up to 90 days");
    result.points = account.trendHistory();
    return result;
}

std::optional<TrendSection::Input> AccountDetailRules::billingTrend(
    const ProviderAccount &account, const UsageSnapshot &snapshot)
{
    // The points are copied here and moved into the result at the end.
    std::vector<UsagePoint> points = account.billingTrendHistory();
    if (points.empty())
        return std::nullopt;
    // The first point's unit names the whole chart.
    const UsageUnit unit = points.front().unit;
    // The subtitle and the spend test read the current snapshot's source; the points span every stored snapshot.
    const bool spend = snapshot.source == UsageSource::officialAPI && unit == UsageUnit::dollars;
    TrendSection::Input result;
    if (spend) {
        result.title = QObject::tr("Spend trend");
        result.subtitle = QObject::tr("Daily USD buckets from the provider's official costs endpoint.");
    } else {
        result.title = capitalizedWords(title(unit)) + QObject::tr(" trend");
        result.subtitle = title(snapshot.source) + QObject::tr(" history in the provider's native ") + title(unit)
            + QObject::tr(" units.");
    }
    // The unit label is fully upper-cased here, whereas the recent-usage label is only capitalized
    // per word.
    result.unitLabel = title(unit).toUpper();
    result.caption = QObject::tr("Selected range");
    result.points = std::move(points);
    return result;
}

ProvenanceSection::Input AccountDetailRules::provenance(const ProviderAccount &account, const UsageSnapshot &snapshot)
{
    ProvenanceSection::Input result;
    // These four rows are always present and in this order. Detected metadata appends two more
    // after them.
    result.rows = {
        { QObject::tr("Source"), title(snapshot.source) },
        { QObject::tr("Connection"), title(account.connectionMode()) },
        { QObject::tr("Last refresh"), DisplayFormatters::dateTime(account.lastRefreshAt()) },
        { QObject::tr("Status"), account.syncMessage() },
    };
    if (const std::optional<ProviderConnectionMetadata> metadata = account.detectedMetadata()) {
        result.rows.push_back({ QObject::tr("Metadata"), metadata->sourceDescription });
        result.rows.push_back({ QObject::tr("Detected"), DisplayFormatters::dateTime(metadata->capturedAt) });
    }
    result.showsConsumerNote = showsConsumerNote(account.provider(), account.connectionMode());
    return result;
}

bool AccountDetailRules::showsConsumerNote(AIProvider provider, ConnectionMode mode)
{
    // True for every provider but openAI, and only in apiKey mode.
    return provider != AIProvider::openAI && mode == ConnectionMode::apiKey;
}

// Whitespace is copied as is and starts a new word; any other character does not. So "per MILLION
// tokens" becomes "Per Million Tokens", "re-use" becomes "Re-use", and an empty text stays empty.
QString AccountDetailRules::capitalizedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (const QChar character : text) {
        if (character.isSpace()) {
            result.append(character);
            wordStart = true;
            continue;
        }
        result.append(wordStart ? character.toUpper() : character.toLower());
        wordStart = false;
    }
    return result;
}

ConfirmationDialog::Texts AccountDetailRules::logoutConfirmation()
{
    return { QObject::tr("Sign out this account?"),
        QObject::tr(
            "The saved credential will be removed from the system keychain. Your last snapshot stays visible until you "
            "authenticate again."),
        QObject::tr("Sign Out") };
}

} // namespace tallyvane
