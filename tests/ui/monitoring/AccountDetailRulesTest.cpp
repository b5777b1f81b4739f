/*
 * Checks AccountDetailRules, which turns an account and its usage snapshot into the inputs of the
 * account detail page: warning and billing-only callouts, the billing and recent trends, the
 * consumer note and data-source rows, the connection panel and empty state per mode, refresh
 * titles during a refresh, and the header tags. Accounts and snapshots come from the page fixtures
 * at kPageNow. Each test builds a snapshot, wraps it in an account and compares the returned
 * structs field by field. Table-driven tests wrap each row in SCOPED_TRACE, so a failure names its
 * row.
 */
#include "ui/monitoring/AccountDetailRules.h"

#include "ui/UiTestSupport.h"
#include "ui/monitoring/AccountFixtures.h"

#include "domain/DisplayFormatters.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

using test::dailyPoints;
using test::kPageNow;
using test::pageAccount;
using test::pageSnapshot;
using test::pageWindow;

// The conditions of the callouts and the billing trend over account fixtures.
struct SectionCase {
    // Row label shown by SCOPED_TRACE when an expectation fails.
    const char *name;
    AIProvider provider;
    UsageSnapshot snapshot;
    // Whether the warning callout is expected; when present, its list must equal the snapshot's
    // warnings.
    bool warning;
    // Expected health of the billing-only callout, or nullopt when that callout must be absent.
    std::optional<UsageHealth> billingOnly;
    // The three billing fields are set together when a billing trend is expected and are all
    // nullopt when none is.
    std::optional<QString> billingTitle;
    std::optional<QString> billingSubtitle;
    std::optional<QString> billingUnitLabel;
};

std::vector<SectionCase> sectionCases()
{
    // Builds a "Credits" window on the billing horizon in credits, where used or limit may be
    // missing.
    const auto billing = [](std::optional<double> used, std::optional<double> limit) {
        return pageWindow(QStringLiteral("Credits"), UsageHorizon::billing, used, limit, UsageUnit::credits);
    };
    // Builds an "Hourly" short-term window in the fixture's default unit.
    const auto shortTerm = [](double used, double limit) {
        return pageWindow(QStringLiteral("Hourly"), UsageHorizon::shortTerm, used, limit);
    };
    // The first three rows cover the callouts. A billing-only 80/100 with a warning gives both
    // callouts at watch health; adding a short-term window hides the billing-only callout even at
    // 95/100; and a billing window without a limit judges nothing. The rest cover trend titles:
    // official dollars read "Spend trend", while other history is named by its capitalized unit,
    // and the unit label is the unit in capitals.
    return {
        { "warnings with only a billing signal", AIProvider::anthropic,
            pageSnapshot(UsageSource::manual, { billing(80, 100) }, {}, {}, { QStringLiteral("Cost endpoint down") }),
            true, UsageHealth::watch, std::nullopt, std::nullopt, std::nullopt },
        { "a judged short-term window hides the billing-only callout", AIProvider::anthropic,
            pageSnapshot(UsageSource::manual, { shortTerm(10, 100), billing(95, 100) }), false, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt },
        { "no judged window at all", AIProvider::anthropic,
            pageSnapshot(UsageSource::manual, { billing(12, std::nullopt) }), false, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt },
        { "official dollars are a spend trend", AIProvider::openAI,
            pageSnapshot(UsageSource::officialAPI, {}, {}, dailyPoints(UsageUnit::dollars)), false, std::nullopt,
            QStringLiteral("Spend trend"),
            QStringLiteral("Daily USD buckets from the provider's official costs endpoint."), QStringLiteral("USD") },
        { "sample dollars are a unit trend", AIProvider::openAI,
            pageSnapshot(UsageSource::mock, {}, {}, dailyPoints(UsageUnit::dollars)), false, std::nullopt,
            QStringLiteral("Usd trend"), QStringLiteral("Mock sample history in the provider's native USD units."),
            QStringLiteral("USD") },
        { "sample credits", AIProvider::xAI, pageSnapshot(UsageSource::mock, {}, {}, dailyPoints(UsageUnit::credits)),
            false, std::nullopt, QStringLiteral("Credits trend"),
            QStringLiteral("Mock sample history in the provider's native credits units."), QStringLiteral("CREDITS") },
        { "official requests", AIProvider::openAI,
            pageSnapshot(UsageSource::officialAPI, {}, {}, dailyPoints(UsageUnit::requests)), false, std::nullopt,
            QStringLiteral("Requests trend"),
            QStringLiteral("Official API history in the provider's native requests units."),
            QStringLiteral("REQUESTS") },
    };
}

TEST(AccountDetailRules, CalloutsAndBillingTrendFollowTheSnapshot)
{
    for (const SectionCase &item : sectionCases()) {
        SCOPED_TRACE(item.name);
        const auto account = pageAccount(item.provider, ConnectionMode::manual, item.snapshot);
        // kPageNow is passed as the reference time, so time-dependent judgements match the
        // fixtures.
        const AccountDetailView::Sections sections = AccountDetailRules::sections(*account, item.snapshot, kPageNow);
        EXPECT_EQ(sections.warning.has_value(), item.warning);
        if (sections.warning) {
            EXPECT_EQ(sections.warning->warnings, item.snapshot.warnings);
        }
        EXPECT_EQ(sections.billingOnly.has_value(), item.billingOnly.has_value());
        // Health is compared only when both sides have the callout; the line above has already
        // flagged a presence mismatch.
        if (sections.billingOnly && item.billingOnly) {
            EXPECT_EQ(sections.billingOnly->health, *item.billingOnly);
        }
        // An assert, not an expect, because the lines after it dereference both optionals; on a
        // mismatch the whole test stops.
        ASSERT_EQ(sections.billingTrend.has_value(), item.billingTitle.has_value());
        if (!sections.billingTrend)
            continue;
        EXPECT_EQ(sections.billingTrend->title, *item.billingTitle);
        EXPECT_EQ(sections.billingTrend->subtitle, *item.billingSubtitle);
        EXPECT_EQ(sections.billingTrend->unitLabel, *item.billingUnitLabel);
        EXPECT_EQ(sections.billingTrend->caption, QStringLiteral("Selected range"));
        // The trend's points are the account's own billing history, not anything taken from the
        // snapshot.
        EXPECT_EQ(sections.billingTrend->points, account->billingTrendHistory());
    }
}

// The unit label comes from the current history's unit: none gives "Usage", requests give
// "Requests", and dollars give "Usd" through the same capitalizing rule.
TEST(AccountDetailRules, RecentUsageNamesTheUnitOfTheCurrentHistory)
{
    const struct {
        std::vector<UsagePoint> history;
        QString unitLabel;
    } cases[] = {
        { {}, QStringLiteral("Usage") },
        { dailyPoints(UsageUnit::requests), QStringLiteral("Requests") },
        { dailyPoints(UsageUnit::dollars), QStringLiteral("Usd") },
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.unitLabel.toStdString());
        const UsageSnapshot snapshot = pageSnapshot(UsageSource::mock, {}, item.history);
        const auto account = pageAccount(AIProvider::openAI, ConnectionMode::mock, snapshot);
        const TrendSection::Input recent = AccountDetailRules::recentUsage(*account, snapshot);
        EXPECT_EQ(recent.title, QStringLiteral("Recent usage"));
        EXPECT_EQ(recent.subtitle, QStringLiteral("The trend is scoped to this account and its displayed unit."));
        EXPECT_EQ(recent.unitLabel, item.unitLabel);
        EXPECT_EQ(recent.caption, QStringLiteral("Persisted daily view · up to 90 days"));
        // Points are the account's trend history, whatever the history's unit.
        EXPECT_EQ(recent.points, account->trendHistory());
    }
}

// Every word is lowercased and then given a capital first letter, so "eXtra LONG words" becomes
// "Extra Long Words". Empty input returns empty.
TEST(AccountDetailRules, CapitalizesEachWord)
{
    EXPECT_EQ(AccountDetailRules::capitalizedWords(QStringLiteral("USD")), QStringLiteral("Usd"));
    EXPECT_EQ(AccountDetailRules::capitalizedWords(QStringLiteral("requests")), QStringLiteral("Requests"));
    EXPECT_EQ(
        AccountDetailRules::capitalizedWords(QStringLiteral("eXtra LONG words")), QStringLiteral("Extra Long Words"));
    EXPECT_EQ(AccountDetailRules::capitalizedWords(QString()), QString());
}

TEST(AccountDetailRules, ConsumerNoteOnlyForNonOpenAIKeys)
{
    // Walks every provider and mode pair. The note shows only for apiKey on a non-OpenAI provider:
    // anthropic/apiKey is true, openAI/apiKey is false, and anthropic/manual is false.
    for (AIProvider provider : allCases<AIProvider>()) {
        for (ConnectionMode mode : allCases<ConnectionMode>()) {
            // Trace label such as provider/mode, built from the raw values.
            SCOPED_TRACE(QString(rawValue(provider) + QLatin1Char('/') + rawValue(mode)).toStdString());
            const bool expected = provider != AIProvider::openAI && mode == ConnectionMode::apiKey;
            const UsageSnapshot snapshot = pageSnapshot(UsageSource::manual);
            const auto account = pageAccount(provider, mode, snapshot);
            EXPECT_EQ(AccountDetailRules::provenance(*account, snapshot).showsConsumerNote, expected);
        }
    }
}

// One row set per connection mode: the panel's tile, texts and buttons, and the empty state.
TEST(AccountDetailRules, ConnectionPanelAndEmptyStatePerMode)
{
    // Every mode's account here has no snapshot, so sections are absent and the empty-state title
    // is the same for all. Only apiKey shows sign-out, and mock alone hides edit connection.
    const struct {
        ConnectionMode mode;
        const char *icon;
        QColor color;
        const char *title;
        const char *message;
        bool editConnection;
        bool signOut;
        const char *emptyMessage;
        const char *emptyAction;
    } cases[] = {
        { ConnectionMode::mock, "wand.and.stars", Palette::purple(), "Sample connection",
            "Safe local data — no provider requests are made.", false, false,
            "Sample mode is safe to refresh and never sends a provider request.", "Load sample data" },
        { ConnectionMode::manual, "pencil.and.outline", Palette::orange(), "Manual tracking",
            "Limits and reset windows are entered by the operator.", true, false,
            "Enter a limit, choose a real reset time or leave it unprovided, then refresh this account.",
            "Refresh account" },
        { ConnectionMode::apiKey, "key.fill", Palette::accent(), "Official API connection",
            "Credential is stored in the system keychain; refresh is explicit.", true, true,
            "Refresh is explicit and only uses an official supported provider endpoint.", "Refresh account" },
        { ConnectionMode::browser, "globe", Palette::teal(), "Provider page reference",
            "Reference link only; choose Manual tracking for usage monitoring. The app never reads browser cookies.",
            true, false,
            "Reference page only; choose Manual tracking for operator-entered limits. Browser cookies are never read "
            "by the app.",
            "Refresh account" },
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.title);
        const auto account = pageAccount(AIProvider::anthropic, item.mode);
        // Built with no refresh running, so only mode decides the panel.
        const AccountDetailView::Input input = AccountDetailRules::input(*account, false, kPageNow);
        EXPECT_EQ(input.connection.icon, QString::fromUtf8(item.icon));
        EXPECT_EQ(input.connection.color, item.color);
        EXPECT_EQ(input.connection.title, QString::fromUtf8(item.title));
        EXPECT_EQ(input.connection.message, QString::fromUtf8(item.message));
        EXPECT_EQ(input.connection.showsEditConnection, item.editConnection);
        EXPECT_EQ(input.connection.showsSignOut, item.signOut);
        EXPECT_FALSE(input.sections.has_value());
        EXPECT_EQ(input.emptyState.title, QStringLiteral("No usage snapshot yet"));
        EXPECT_EQ(input.emptyState.message, QString::fromUtf8(item.emptyMessage));
        EXPECT_EQ(input.emptyState.actionTitle, QString::fromUtf8(item.emptyAction));
    }
}

// The refreshing flag swaps both refresh titles and disables both buttons. Idle reads "Refresh" on
// the toolbar and "Smart refresh" in the panel; busy reads "Refreshing" in both.
TEST(AccountDetailRules, RefreshTitlesFollowTheFlight)
{
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::apiKey);
    const AccountDetailView::Input idle = AccountDetailRules::input(*account, false, kPageNow);
    EXPECT_EQ(idle.toolbarRefreshTitle, QStringLiteral("Refresh"));
    EXPECT_EQ(idle.connection.refreshTitle, QStringLiteral("Smart refresh"));
    EXPECT_TRUE(idle.refreshEnabled);
    EXPECT_TRUE(idle.connection.refreshEnabled);
    const AccountDetailView::Input busy = AccountDetailRules::input(*account, true, kPageNow);
    EXPECT_EQ(busy.toolbarRefreshTitle, QStringLiteral("Refreshing"));
    EXPECT_EQ(busy.connection.refreshTitle, QStringLiteral("Refreshing"));
    EXPECT_FALSE(busy.refreshEnabled);
    EXPECT_FALSE(busy.connection.refreshEnabled);
    // Edit and sign-out stay available while a refresh runs.
    EXPECT_TRUE(busy.connection.showsEditConnection);
    EXPECT_TRUE(busy.connection.showsSignOut);
}

// The header builds scope tags in a fixed order (identity, agent scope, agent count) and skips
// empty texts.
TEST(AccountDetailRules, HeaderTexts)
{
    const auto account = test::AccountBuilder(AIProvider::anthropic, kPageNow)
                             .kind(AccountKind::api)
                             .label(QStringLiteral("Lab"))
                             .build();
    account->setIdentityDetail(QStringLiteral("  "));
    account->setModelScope(QString());
    account->setAgentScope(QStringLiteral("Support bots"));
    // The roster is split on commas and trimmed, and blank entries are dropped, so "Ada, , Lin "
    // yields "Ada · Lin".
    account->setAgentRosterText(QStringLiteral("Ada, , Lin "));
    account->setAgentCount(1);

    AccountHeaderView::Input header = AccountDetailRules::header(*account, kPageNow);
    EXPECT_EQ(header.displayName, QStringLiteral("Lab"));
    EXPECT_EQ(header.identityLine, QStringLiteral("Anthropic / Claude · API organization / project"));
    EXPECT_FALSE(header.planName.has_value());
    // Blank texts are shown as stored; only empty ones are left out. Two roster names outnumber the count of one.
    const std::vector<AccountHeaderView::Tag> expectedScope {
        { QStringLiteral("  "), QStringLiteral("person.crop.circle") },
        { QStringLiteral("Support bots"), QStringLiteral("person.crop.circle.badge.checkmark") },
        { QStringLiteral("2 agents"), QStringLiteral("person.3.fill") },
    };
    EXPECT_EQ(header.scope, expectedScope);
    EXPECT_EQ(header.roster, QStringLiteral("Roster: Ada · Lin"));
    EXPECT_FALSE(header.source.has_value());
    // No refresh time has been set on this account, so the text reads "Never" and the status needs
    // attention.
    EXPECT_EQ(header.updatedText, QStringLiteral("Updated Never"));
    EXPECT_EQ(header.status, SyncStatus::needsAttention);

    // With the roster cleared, the stored count of 1 is shown as "1 agents", with the same wording
    // as the plural. A set plan name means no auto-detected mark.
    account->setAgentRosterText(QString());
    account->setPlanName(QStringLiteral("Team plan"));
    header = AccountDetailRules::header(*account, kPageNow);
    EXPECT_EQ(header.scope.back().text, QStringLiteral("1 agents"));
    EXPECT_FALSE(header.roster.has_value());
    EXPECT_EQ(header.planName, QStringLiteral("Team plan"));
    EXPECT_FALSE(header.planDetected.has_value());

    // A zero count drops the agent tag, leaving two scope tags. With the plan name emptied, the
    // detected display name fills it and is marked auto-detected. setDetectedMetadata reports
    // success, so the assert catches rejected metadata.
    account->setAgentCount(0);
    account->setPlanName(QString());
    ProviderConnectionMetadata metadata;
    metadata.displayName = QStringLiteral("Detected org");
    metadata.sourceDescription = QStringLiteral("Organization projects endpoint");
    metadata.capturedAt = kPageNow - 3600;
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    header = AccountDetailRules::header(*account, kPageNow);
    EXPECT_EQ(header.scope.size(), 2u);
    EXPECT_EQ(header.planName, QStringLiteral("Detected org"));
    ASSERT_TRUE(header.planDetected.has_value());
    EXPECT_EQ(header.planDetected->text, QStringLiteral("Auto-detected"));
    EXPECT_EQ(header.planDetected->symbol, QStringLiteral("wand.and.stars"));
}

// An official snapshot on an OpenAI key account gives four rows, with the last refresh 600 s
// before kPageNow as set by the fixture and no consumer note.
TEST(AccountDetailRules, DataSourceRows)
{
    const UsageSnapshot snapshot = pageSnapshot(UsageSource::officialAPI);
    const auto account = pageAccount(AIProvider::openAI, ConnectionMode::apiKey, snapshot);
    ProvenanceSection::Input provenance = AccountDetailRules::provenance(*account, snapshot);
    const std::vector<ProvenanceSection::Row> rows {
        { QStringLiteral("Source"), QStringLiteral("Official API") },
        { QStringLiteral("Connection"), QStringLiteral("Official API key") },
        { QStringLiteral("Last refresh"), DisplayFormatters::dateTime(kPageNow - 600) },
        { QStringLiteral("Status"), QStringLiteral("Refreshed from the provider") },
    };
    EXPECT_EQ(provenance.rows, rows);
    EXPECT_FALSE(provenance.showsConsumerNote);

    // Clearing the refresh time turns that row into "Not available". Detected metadata appends a
    // Metadata row and a Detected row at indexes 4 and 5, making six; the Detected row shows the
    // capture time, two hours (7200 s) before kPageNow.
    account->setLastRefreshAt(std::nullopt);
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = QStringLiteral("Organization usage endpoint");
    metadata.capturedAt = kPageNow - 7200;
    ASSERT_TRUE(account->setDetectedMetadata(metadata));
    provenance = AccountDetailRules::provenance(*account, snapshot);
    ASSERT_EQ(provenance.rows.size(), 6u);
    EXPECT_EQ(provenance.rows[2].value, QStringLiteral("Not available"));
    EXPECT_EQ(provenance.rows[4],
        (ProvenanceSection::Row { QStringLiteral("Metadata"), QStringLiteral("Organization usage endpoint") }));
    EXPECT_EQ(provenance.rows[5],
        (ProvenanceSection::Row { QStringLiteral("Detected"), DisplayFormatters::dateTime(kPageNow - 7200) }));
}

} // namespace
} // namespace tallyvane
