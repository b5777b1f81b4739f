/*
 * Unit tests for OverviewRules and the two choice enums, covering case lists with raw values,
 * titles and icons, status priorities, attention scores, the three sort orders and name
 * comparison, the attention list, the five summary tiles, provider grouping, and the sample-notice
 * and billing-only checks. Most cases build accounts with MonitoredAccount against the fixed kNow,
 * so scores, reset order and countdown texts are exact. Two tests switch the locale through
 * ScopedEnvironment to check that name order holds in the C locale and that tile numbers use the
 * locale's digits.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "domain/DisplayFormatters.h"
#include "ui/monitoring/MonitoringSort.h"
#include "ui/monitoring/MonitoringViewMode.h"
#include "ui/monitoring/OverviewRules.h"

#include <map>

namespace tallyvane {
namespace {

using test::kDay;
using test::kHour;
using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

const Instant kNow = test::monitoringNow();

// Turns a list into display names in the same order, so a failed comparison prints readable lists.
std::vector<QString> names(const AccountList &accounts)
{
    std::vector<QString> result;
    for (const auto &account : accounts)
        result.push_back(account->displayName());
    return result;
}

// Eight accounts in host order, built so every sort has ties, digit runs, mixed case and missing resets.
AccountList eightAccounts()
{
    // Scores follow status priority + 2 × pulse, with urgent = 2, watch = 1, healthy = 0 and no
    // pulse = -1. Here 95 of 100 counts as urgent, 75 as watch and 10 as healthy.
    return {
        // score 0 + 2 × watch = 2
        MonitoredAccount(QStringLiteral("Claude · Personal"), AIProvider::anthropic)
            .usage(75, kNow + 3 * kHour)
            .build(),
        // score 0 + 2 × urgent = 4
        MonitoredAccount(QStringLiteral("OpenAI · Work API")).usage(95, kNow + kHour).build(),
        // healthy, score 0; resets with "Account 2"
        MonitoredAccount(QStringLiteral("Account 10")).usage(10, kNow + kDay).build(),
        MonitoredAccount(QStringLiteral("Account 2")).usage(10, kNow + kDay).build(),
        // offline is always urgent: 3 + 4 = 7; its reset passed an hour ago, before its last refresh
        MonitoredAccount(QStringLiteral("grok labs"), AIProvider::xAI)
            .status(SyncStatus::offline, QStringLiteral("Refresh failed; existing snapshot was kept"))
            .usage(10, kNow - kHour)
            .build(),
        // unsupported has no pulse: 2 - 2 = 0
        MonitoredAccount(QStringLiteral("Gemini Team"), AIProvider::gemini)
            .status(SyncStatus::unsupported, QStringLiteral("This provider has no usage API"))
            .usage(10, kNow + 5 * kHour)
            .build(),
        // current without a snapshot has no pulse: -2; no reset
        MonitoredAccount(QStringLiteral("beta")).build(),
        // healthy without any reset: 0
        MonitoredAccount(QStringLiteral("Beta"))
            .snapshot(usageSnapshot({ usageWindow(QStringLiteral("Messages"), UsageHorizon::shortTerm, 5, 100) }))
            .build(),
    };
}

// allCases fixes the listed order. fromRaw is case-sensitive, so "Name" fails although "name" is a
// raw value, and "grid" names no view mode.
TEST(MonitoringChoices, CasesTitlesAndSymbols)
{
    std::vector<QString> sorts;
    for (MonitoringSort sort : allCases<MonitoringSort>())
        sorts.push_back(rawValue(sort) + QStringLiteral("=") + title(sort));
    EXPECT_EQ(sorts,
        (std::vector<QString> { QStringLiteral("attention=Attention first"), QStringLiteral("nextReset=Next reset"),
            QStringLiteral("name=Name") }));
    std::vector<QString> modes;
    for (MonitoringViewMode mode : allCases<MonitoringViewMode>())
        modes.push_back(rawValue(mode) + QStringLiteral("=") + title(mode) + QStringLiteral("/") + icon(mode));
    EXPECT_EQ(modes,
        (std::vector<QString> {
            QStringLiteral("cards=Cards/rectangle.grid.1x2"), QStringLiteral("matrix=Matrix/tablecells") }));
    EXPECT_EQ(fromRaw<MonitoringSort>(QStringLiteral("nextReset")), MonitoringSort::nextReset);
    EXPECT_EQ(fromRaw<MonitoringSort>(QStringLiteral("Name")), std::nullopt);
    EXPECT_EQ(fromRaw<MonitoringViewMode>(QStringLiteral("grid")), std::nullopt);
}

// Every status is checked through allCases; a status missing from the map makes at() throw, which
// gtest reports as a failure.
TEST(OverviewRules, StatusPriorities)
{
    const std::map<SyncStatus, int> expected = {
        { SyncStatus::current, 0 },
        { SyncStatus::stale, 1 },
        { SyncStatus::partial, 1 },
        { SyncStatus::unsupported, 2 },
        { SyncStatus::needsAttention, 2 },
        { SyncStatus::offline, 3 },
        { SyncStatus::unauthorized, 3 },
        { SyncStatus::rateLimited, 3 },
    };
    for (SyncStatus status : allCases<SyncStatus>())
        EXPECT_EQ(OverviewRules::statusPriority(status), expected.at(status)) << rawValue(status).toStdString();
}

// Index by index, the expected values are the scores noted beside each account in eightAccounts.
TEST(OverviewRules, AttentionScoresWeighThePulseDouble)
{
    const AccountList accounts = eightAccounts();
    std::vector<int> scores;
    for (const auto &account : accounts)
        scores.push_back(OverviewRules::attentionScore(*account, kNow));
    EXPECT_EQ(scores, (std::vector<int> { 2, 4, 0, 0, 7, 0, -2, 0 }));
}

// Attention sorts by descending score (7, 4, 2, then the zeros, then -2). Next reset runs the
// passed reset first, then +1 h, +3 h, +5 h, then the two +1 day resets by name, then the two
// accounts without a reset. Name order puts beta before Beta because they compare equal and beta
// comes first in the input.
TEST(OverviewRules, SortsEightAccountsInEachOrder)
{
    const AccountList accounts = eightAccounts();
    const struct {
        MonitoringSort sort;
        std::vector<const char *> order;
    } cases[] = {
        // Equal scores by name: digits by value, letter case ignored.
        { MonitoringSort::attention,
            { "grok labs", "OpenAI · Work API", "Claude · Personal", "Account 2", "Account 10", "Beta", "Gemini Team",
                "beta" } },
        // A passed reset first; equal resets by name; no reset last, equal names kept in host order.
        { MonitoringSort::nextReset,
            { "grok labs", "OpenAI · Work API", "Claude · Personal", "Gemini Team", "Account 2", "Account 10", "beta",
                "Beta" } },
        { MonitoringSort::name,
            { "Account 2", "Account 10", "beta", "Beta", "Claude · Personal", "Gemini Team", "grok labs",
                "OpenAI · Work API" } },
    };
    for (const auto &c : cases) {
        std::vector<QString> expected;
        for (const char *name : c.order)
            expected.push_back(QString::fromUtf8(name));
        EXPECT_EQ(names(OverviewRules::sortedAccounts(accounts, c.sort, kNow)), expected)
            << rawValue(c.sort).toStdString();
    }
}

// Both input orders come back unchanged under every sort, so the sorts are stable. Case-only
// differences compare equal both ways through nameLess.
TEST(OverviewRules, EqualNamesKeepTheHostOrderWhicheverComesFirst)
{
    const auto lower = MonitoredAccount(QStringLiteral("beta")).build();
    const auto upper = MonitoredAccount(QStringLiteral("BETA")).build();
    for (const AccountList &accounts : { AccountList { lower, upper }, AccountList { upper, lower } }) {
        for (MonitoringSort sort : allCases<MonitoringSort>())
            EXPECT_EQ(OverviewRules::sortedAccounts(accounts, sort, kNow), accounts) << rawValue(sort).toStdString();
    }
    EXPECT_TRUE(OverviewRules::nameLess(QStringLiteral("Account 2"), QStringLiteral("account 10")));
    EXPECT_FALSE(OverviewRules::nameLess(QStringLiteral("beta"), QStringLiteral("Beta")));
    EXPECT_FALSE(OverviewRules::nameLess(QStringLiteral("Beta"), QStringLiteral("beta")));
}

// Under the C locale, digit runs must still compare by value ("99" before "198", although the
// character "1" sorts before "9"), and case must still be ignored.
TEST(OverviewRules, NamesKeepDigitOrderAndIgnoreCaseInTheCLocale)
{
    test::ScopedEnvironment env(test::kDefaultTimeZone, "C");
    EXPECT_TRUE(OverviewRules::nameLess(QStringLiteral("Team 99"), QStringLiteral("Team 198")));
    EXPECT_TRUE(OverviewRules::nameLess(QStringLiteral("Account 2"), QStringLiteral("account 10")));
    EXPECT_FALSE(OverviewRules::nameLess(QStringLiteral("beta"), QStringLiteral("Beta")));
}

// Rows come in host order and include only accounts needing attention. Healthy current accounts
// and the current account without a snapshot are left out. Accounts judged current show a pulse
// line; offline, unsupported and aged accounts show their stored sync message.
TEST(OverviewRules, AttentionListKeepsHostOrderWithItsLines)
{
    AccountList accounts = eightAccounts();
    // Stored as current but refreshed seven hours ago: stale by age, listed with its last stored message.
    accounts.push_back(MonitoredAccount(QStringLiteral("Aged")).lastRefresh(kNow - 7 * kHour).usage(10).build());
    std::vector<QString> lines;
    for (const auto &row : OverviewRules::attentionRows(accounts, kNow))
        lines.push_back(
            row.displayName + QStringLiteral(" | ") + row.statusLine + QStringLiteral(" | ") + rawValue(row.pulse));
    EXPECT_EQ(lines,
        (std::vector<QString> {
            QStringLiteral("Claude · Personal | Usage pulse: Watch | watch"),
            QStringLiteral("OpenAI · Work API | Usage pulse: Action needed | urgent"),
            QStringLiteral("grok labs | Refresh failed; existing snapshot was kept | urgent"),
            QStringLiteral("Gemini Team | This provider has no usage API | unavailable"),
            QStringLiteral("Aged | Refresh completed | watch"),
        }));
    // One healthy, freshly refreshed account gives an empty list.
    EXPECT_TRUE(
        OverviewRules::attentionRows({ MonitoredAccount(QStringLiteral("Calm")).usage(10).build() }, kNow).empty());
}

// tile is the index into the five tiles; title, value, detail and accent are the expected results
// for that tile.
struct TileCase {
    const char *name;
    std::vector<MonitoredAccount> accounts;
    size_t tile;
    QString title;
    QString value;
    QString detail;
    OverviewRules::TileAccent accent;
};

UsageSnapshot billing(std::vector<UsageWindow> billingWindows, UsageSource source)
{
    return usageSnapshot(std::move(billingWindows), source);
}

// A billing window in dollars with no limit; used may be empty to model a missing amount.
UsageWindow dollars(const QString &id, std::optional<double> used)
{
    return usageWindow(id, UsageHorizon::billing, used, std::nullopt, UsageUnit::dollars);
}

// Cases hold builders rather than accounts, so each case gets new account objects.
TEST(OverviewRules, SummaryTilesForAccountSets)
{
    using Accent = OverviewRules::TileAccent;
    const MonitoredAccount stale
        = MonitoredAccount(QStringLiteral("Stale")).status(SyncStatus::stale, QStringLiteral("Old"));
    const MonitoredAccount fresh = MonitoredAccount(QStringLiteral("Fresh")).usage(10);
    const MonitoredAccount urgent = MonitoredAccount(QStringLiteral("Urgent")).usage(95);
    const MonitoredAccount watch = MonitoredAccount(QStringLiteral("Watch")).usage(75);
    const MonitoredAccount passed = MonitoredAccount(QStringLiteral("Passed")).usage(10, kNow - 60);
    const MonitoredAccount later = MonitoredAccount(QStringLiteral("Later")).usage(10, kNow + 2 * kHour);
    const MonitoredAccount official
        = MonitoredAccount(QStringLiteral("Official"))
              .snapshot(billing(
                  { dollars(QStringLiteral("a"), 12.5), dollars(QStringLiteral("b"), 100) }, UsageSource::officialAPI));
    const MonitoredAccount mock = MonitoredAccount(QStringLiteral("Mock"))
                                      .snapshot(billing({ dollars(QStringLiteral("c"), 7.25) }, UsageSource::mock));
    const MonitoredAccount unused
        = MonitoredAccount(QStringLiteral("Unused"))
              .snapshot(billing({ dollars(QStringLiteral("d"), std::nullopt) }, UsageSource::manual));
    const MonitoredAccount credits
        = MonitoredAccount(QStringLiteral("Credits"))
              .snapshot(
                  billing({ usageWindow(QStringLiteral("e"), UsageHorizon::billing, 40, 100, UsageUnit::credits) },
                      UsageSource::officialAPI));
    // Tiles are always five, in the order Accounts, Current, Attention, Next reset, Spend, even
    // for an empty list. Attention turns red with any urgent account, orange with watch only, and
    // green with none. A passed reset retitles tile 3 "Overdue reset". Spend adds only the first
    // dollar window of each account, so 12.5 + 7.25 = 19.75 and b's 100 is ignored. A missing used
    // amount counts as 0.00, and a credits window gives no cost signal.
    const TileCase cases[] = {
        { "none: accounts", {}, 0, "Accounts", "0", "independent connections", Accent::accent },
        { "none: current", {}, 1, "Current", "0", "fresh snapshots", Accent::accent },
        { "none: attention", {}, 2, "Attention", "0", "0 urgent · 0 watch", Accent::green },
        { "none: reset", {}, 3, "Next reset", "Reset not provided", "No reset reported", Accent::accent },
        { "none: spend", {}, 4, "Spend", "—", "no cost signal", Accent::accent },
        { "three accounts", { stale, fresh, watch }, 0, "Accounts", "3", "independent connections", Accent::accent },
        { "exactly one fresh", { stale, fresh }, 1, "Current", "1", "fresh snapshot", Accent::accent },
        { "two fresh", { fresh, watch }, 1, "Current", "2", "fresh snapshots", Accent::accent },
        { "urgent and watch", { urgent, watch, watch }, 2, "Attention", "3", "1 urgent · 2 watch", Accent::red },
        { "watch only", { fresh, watch }, 2, "Attention", "1", "0 urgent · 1 watch", Accent::orange },
        { "overdue", { later, passed }, 3, "Overdue reset", "Reset due", DisplayFormatters::dateTime(kNow - 60),
            Accent::red },
        { "next", { later }, 3, "Next reset", "in 2h 0m", DisplayFormatters::dateTime(kNow + 2 * kHour),
            Accent::accent },
        { "no dollar signal", { fresh }, 4, "Spend", "—", "no cost signal", Accent::accent },
        { "one source, first dollar window only", { official, fresh }, 4, "Spend", "12.50 USD", "Official API signal",
            Accent::accent },
        { "mixed sources", { official, mock }, 4, "Spend", "19.75 USD", "mixed data sources", Accent::accent },
        { "no used amount", { unused }, 4, "Spend", "0.00 USD", "Manual signal", Accent::accent },
        { "credits ignored", { credits }, 4, "Spend", "—", "no cost signal", Accent::accent },
    };
    for (const TileCase &c : cases) {
        AccountList accounts;
        for (const MonitoredAccount &builder : c.accounts)
            accounts.push_back(builder.build());
        const std::vector<OverviewRules::Tile> tiles = OverviewRules::tiles(accounts, kNow);
        // Stops the whole test before tiles[c.tile] could index past a shorter list.
        ASSERT_EQ(tiles.size(), 5u);
        const OverviewRules::Tile &tile = tiles[c.tile];
        EXPECT_EQ(tile.title, c.title) << c.name;
        EXPECT_EQ(tile.value, c.value) << c.name;
        EXPECT_EQ(tile.detail, c.detail) << c.name;
        EXPECT_EQ(tile.accent, c.accent) << c.name;
    }
}

TEST(OverviewRules, TileCountsAndAmountsUseTheFormatLocalesDigits)
{
    // Under ar_EG, U+0661 to U+0663 are the Arabic-Indic digits one to three.
    const test::ScopedEnvironment arabic(test::kDefaultTimeZone, "ar_EG");
    const MonitoredAccount urgent = MonitoredAccount(QStringLiteral("Urgent")).usage(95);
    const MonitoredAccount watch = MonitoredAccount(QStringLiteral("Watch")).usage(75);
    const std::vector<OverviewRules::Tile> tiles
        = OverviewRules::tiles({ urgent.build(), watch.build(), watch.build() }, kNow);
    ASSERT_EQ(tiles.size(), 5u);
    // Arabic-Indic digits, as the cards show their amounts.
    EXPECT_EQ(tiles[0].value, QStringLiteral("\u0663"));
    // Ties the tile value to the same count formatter used elsewhere, not just to a fixed string.
    EXPECT_EQ(tiles[0].value, DisplayFormatters::count(3));
    EXPECT_EQ(tiles[2].detail, QStringLiteral("\u0661 urgent \u00B7 \u0662 watch"));
}

TEST(OverviewRules, TileSymbols)
{
    std::vector<QString> icons;
    // An empty list is enough here, since every tile is present whatever the accounts.
    for (const auto &tile : OverviewRules::tiles({}, kNow))
        icons.push_back(tile.icon);
    EXPECT_EQ(icons,
        (std::vector<QString> { QStringLiteral("person.2.fill"), QStringLiteral("checkmark.circle.fill"),
            QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("timer"),
            QStringLiteral("dollarsign.circle") }));
}

TEST(OverviewRules, ProviderGroupsFollowTheProvidersOrderAndKeepTheSort)
{
    const auto grok = MonitoredAccount(QStringLiteral("Grok"), AIProvider::xAI).build();
    const auto workB = MonitoredAccount(QStringLiteral("B")).build();
    const auto workA = MonitoredAccount(QStringLiteral("A")).build();
    // Groups come in provider order, so OpenAI comes before xAI even though Grok is first in the
    // input. Within a group the input order is kept, so B stays before A.
    const auto groups = OverviewRules::providerGroups({ grok, workB, workA });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].provider, AIProvider::openAI);
    EXPECT_EQ(groups[0].accounts, (AccountList { workB, workA }));
    EXPECT_EQ(groups[1].provider, AIProvider::xAI);
    EXPECT_EQ(groups[1].accounts, (AccountList { grok }));
    // The singular is used only for a count of 1.
    EXPECT_EQ(OverviewRules::subscriptionCountText(1), QStringLiteral("1 subscription"));
    EXPECT_EQ(OverviewRules::subscriptionCountText(3), QStringLiteral("3 subscriptions"));
}

TEST(OverviewRules, SampleNoticeAndBillingOnly)
{
    // The notice appears as soon as any account has sample data on.
    EXPECT_FALSE(OverviewRules::showsSampleNotice({ MonitoredAccount(QStringLiteral("Real")).build() }));
    EXPECT_TRUE(OverviewRules::showsSampleNotice({ MonitoredAccount(QStringLiteral("Real")).build(),
        MonitoredAccount(QStringLiteral("Sample")).sample().build() }));

    const UsageWindow judgedBilling
        = usageWindow(QStringLiteral("b"), UsageHorizon::billing, 20, 100, UsageUnit::dollars);
    // As the cases show, a snapshot is billing-only when its billing window has a limit and no
    // short-term window carries a limit near its end. A short-term window without a limit does not
    // count against it, and a billing window without a limit alone is not enough.
    const struct {
        const char *name;
        std::optional<UsageSnapshot> snapshot;
        bool billingOnly;
    } cases[] = {
        { "no snapshot", std::nullopt, false },
        { "billing window only", usageSnapshot({ judgedBilling }), true },
        { "short-term without limit",
            usageSnapshot(
                { usageWindow(QStringLiteral("s"), UsageHorizon::shortTerm, 3, std::nullopt), judgedBilling }),
            true },
        { "short-term at 95 %",
            usageSnapshot({ usageWindow(QStringLiteral("s"), UsageHorizon::shortTerm, 95, 100), judgedBilling }),
            false },
        { "billing without limit", usageSnapshot({ dollars(QStringLiteral("d"), 5) }), false },
    };
    // The optional snapshot is passed as is, so the no-snapshot case checks the empty branch.
    for (const auto &c : cases)
        EXPECT_EQ(OverviewRules::isBillingOnly(c.snapshot), c.billingOnly) << c.name;
}

} // namespace
} // namespace tallyvane
