/*
 * Checks SubscriptionMonitorCard, the full per-account card, and the rows and panels it is built
 * from. Most tests make an Input with cardInput or Input::from at the fixed kNow, then look for
 * child widgets by object name. The object names used here are therefore part of what the card
 * must keep. Other tests cover texts and colours of single rows, number grouping under the C
 * locale, and what the sparkline actually paints. Others check that a card built part by part
 * matches one built whole, and that setInput rebuilds nothing when the texts are unchanged.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "domain/DisplayFormatters.h"
#include "support/TestEnvironment.h"
#include "ui/components/PulseBadge.h"
#include "ui/components/SparklineChart.h"
#include "ui/components/StatusBadge.h"
#include "ui/monitoring/AdditionalMetricRow.h"
#include "ui/monitoring/HorizonMetricRow.h"
#include "ui/monitoring/HorizonPanel.h"
#include "ui/monitoring/SubscriptionMonitorCard.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace tallyvane {
namespace {

using test::kHour;
using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

const Instant kNow = test::monitoringNow();

// Builds the builder's account and derives the card input from it at kNow.
SubscriptionMonitorCard::Input cardInput(const MonitoredAccount &builder)
{
    return SubscriptionMonitorCard::Input::from(*builder.build(), kNow);
}

// Texts of every visible label of a kind under the widget, in creation order.
QStringList visibleTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name)) {
        if (label->isVisibleTo(root))
            texts << label->text();
    }
    return texts;
}

TEST(MonitorCard, PartsPresentForEachKindOfAccount)
{
    // Windows with a historical horizon, an unspecified horizon and a model name, plus a gpt-4o
    // model summary, feed the other-signals, additional-row and model-breakdown parts.
    UsageWindow history = usageWindow(
        QStringLiteral("Tokens / range"), UsageHorizon::historical, 1200, std::nullopt, UsageUnit::tokens);
    UsageWindow other = usageWindow(QStringLiteral("Other"), UsageHorizon::unspecified, 3, std::nullopt);
    UsageWindow modelled = usageWindow(QStringLiteral("Model window"), UsageHorizon::weekly, 20, 100);
    modelled.modelName = QStringLiteral("gpt-4o");
    UsageSnapshot models = usageSnapshot({ history, other, modelled });
    models.modelSummaries.push_back({ QStringLiteral("gpt-4o"), { modelled } });
    // One agent budget at 3 of 10; the cases show it only on a card that has a snapshot.
    AgentBudget budget;
    budget.id = QStringLiteral("agent");
    budget.name = QStringLiteral("Research agent");
    budget.shortUsed = 3;
    budget.shortLimit = 10;

    // Each case lists parts that must be shown and parts that must not exist at all. Without a
    // snapshot the card shows the sync message and no panels. A billing-only snapshot still
    // creates both horizon panels, marked unavailable. A window without a limit shows limitMissing
    // in place of the bar.
    const struct {
        const char *name;
        MonitoredAccount account;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    } cases[] = {
        { "no snapshot, budgets held back", MonitoredAccount(QStringLiteral("Empty")).budgets({ budget }),
            { "header", "pulseBadge", "statusBadge", "updated", "noSnapshot", "syncMessage" },
            { "sourceBadge", "shortTermPanel", "weeklyPanel", "footer", "agentBudgets", "billingOnly" } },
        { "billing only",
            MonitoredAccount(QStringLiteral("Billing"))
                .snapshot(usageSnapshot(
                    { usageWindow(QStringLiteral("Spend"), UsageHorizon::billing, 20, 100, UsageUnit::dollars) })),
            { "sourceBadge", "shortTermPanel", "weeklyPanel", "unavailable", "billingOnly", "otherSignals", "footer" },
            { "noSnapshot", "horizonRow", "modelBreakdown", "agentBudgets" } },
        { "over limit", MonitoredAccount(QStringLiteral("Over")).usage(120),
            { "horizonRow", "bar", "remaining", "limit", "reset" }, { "limitMissing", "billingOnly", "otherSignals" } },
        { "no limit",
            MonitoredAccount(QStringLiteral("Unlimited"))
                .snapshot(usageSnapshot(
                    { usageWindow(QStringLiteral("Requests"), UsageHorizon::shortTerm, 7, std::nullopt) })),
            { "horizonRow", "limitMissing", "reset" }, { "bar", "remainingLine", "model" } },
        { "historical, unspecified and model lines", MonitoredAccount(QStringLiteral("Models")).snapshot(models),
            { "otherSignals", "additionalRow", "modelBreakdown", "model" }, { "billingOnly" } },
        { "budgets with a snapshot", MonitoredAccount(QStringLiteral("Agents")).usage(10).budgets({ budget }),
            { "agentBudgets", "footer" }, { "modelBreakdown", "otherSignals" } },
    };
    for (const auto &c : cases) {
        SubscriptionMonitorCard card(cardInput(c.account));
        // Present parts must be shown; absent ones must not be created at all, not merely hidden.
        for (const char *name : c.present)
            EXPECT_TRUE(test::shown(&card, QString::fromLatin1(name))) << c.name << ": " << name;
        for (const char *name : c.absent)
            EXPECT_EQ(card.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << c.name << ": " << name;
    }
}

TEST(MonitorCard, NoSnapshotShowsTheSyncMessageAndNeverRefreshedReadsNever)
{
    // Needs attention, never refreshed and no snapshot: the status message stands where the panels
    // would be.
    const auto account = MonitoredAccount(QStringLiteral("Fresh start"))
                             .status(SyncStatus::needsAttention, QStringLiteral("Not refreshed yet"))
                             .lastRefresh(std::nullopt)
                             .build();
    SubscriptionMonitorCard card(SubscriptionMonitorCard::Input::from(*account, kNow));
    EXPECT_EQ(test::labelText(&card, QStringLiteral("syncMessage")), QStringLiteral("Not refreshed yet"));
    EXPECT_EQ(test::labelText(&card, QStringLiteral("updated")), QStringLiteral("Updated Never"));
    // Never refreshed also reads "Never" while a snapshot is present.
    const auto withSnapshot = MonitoredAccount(QStringLiteral("Manual")).lastRefresh(std::nullopt).usage(3).build();
    EXPECT_EQ(SubscriptionMonitorCard::Input::from(*withSnapshot, kNow).updatedText, QStringLiteral("Updated Never"));
}

TEST(MonitorCard, ASnapshotTakenJustNowReadsAsNowNotAsAFutureTime)
{
    // Ages of zero and a quarter second both read "Updated now" rather than a count of seconds,
    // while 40 s already reads "40 sec. ago".
    for (const double age : { 0.0, 0.25 }) {
        const auto account
            = MonitoredAccount(QStringLiteral("Just refreshed")).lastRefresh(kNow - age).usage(3).build();
        SubscriptionMonitorCard card(SubscriptionMonitorCard::Input::from(*account, kNow));
        EXPECT_EQ(test::labelText(&card, QStringLiteral("updated")), QStringLiteral("Updated now")) << age;
    }
    const auto earlier = MonitoredAccount(QStringLiteral("Earlier")).lastRefresh(kNow - 40).usage(3).build();
    EXPECT_EQ(SubscriptionMonitorCard::Input::from(*earlier, kNow).updatedText, QStringLiteral("Updated 40 sec. ago"));
}

TEST(MonitorCard, OverLimitRowIsFullAndRedAndSaysOver)
{
    // usage(120) puts the window over its 100-message limit. The bar is clamped full and tinted
    // red, and the remaining line ends in " over".
    SubscriptionMonitorCard card(cardInput(MonitoredAccount(QStringLiteral("Over")).usage(120)));
    const auto *bar = test::child<LinearBar>(&card, QStringLiteral("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->value(), 1.0);
    EXPECT_EQ(bar->tint(), Palette::red());
    EXPECT_TRUE(test::labelText(&card, QStringLiteral("remaining")).endsWith(QStringLiteral(" over")));
    EXPECT_EQ(test::labelText(&card, QStringLiteral("limit")), QStringLiteral("of 100 messages"));
}

TEST(MonitorCard, RowColoursFollowTheWindowHealth)
{
    // The tint follows used over limit: 70 of 100 is orange with the bar at 0.7, 90 is red, and 10
    // is green.
    const struct {
        std::optional<double> used;
        std::optional<double> limit;
        QColor tint;
        double value;
    } cases[] = {
        { 70, 100, Palette::orange(), 0.7 },
        { 90, 100, Palette::red(), 0.9 },
        { 10, 100, Palette::green(), 0.1 },
        // No used amount or a zero limit: nothing judged, an empty bar in the secondary colour.
        { std::nullopt, 100, Palette::secondaryText(), 0 },
        { 5, 0, Palette::secondaryText(), 0 },
    };
    for (const auto &c : cases) {
        HorizonMetricRow row(HorizonMetricRow::Input::from(
            usageWindow(QStringLiteral("w"), UsageHorizon::shortTerm, c.used, c.limit), kNow));
        const auto *bar = test::child<LinearBar>(&row, QStringLiteral("bar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->tint(), c.tint) << c.used.value_or(-1);
        EXPECT_DOUBLE_EQ(bar->value(), c.value);
    }
}

TEST(MonitorCard, HeaderLinesAndFooterTexts)
{
    // A weekly window whose reset passed 60 s ago, plus one history point in dollars that sets the
    // unit caption.
    UsageSnapshot snapshot = usageSnapshot(
        { usageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, 10, 100, UsageUnit::messages, kNow - 60) });
    snapshot.history.push_back({ kNow - 3600, 4, UsageUnit::dollars, {}, {} });
    // Two scopes, one agent and a renewal ten days ahead each add a header label; a
    // whitespace-only scope is kept as it is.
    const auto account = MonitoredAccount(QStringLiteral("Personal"), AIProvider::anthropic)
                             .kind(AccountKind::consumer)
                             .scopes(QStringLiteral("claude-sonnet"), QStringLiteral("  "))
                             .agents(1)
                             .renewal(kNow + 10 * test::kDay)
                             .snapshot(snapshot)
                             .build();
    const auto input = SubscriptionMonitorCard::Input::from(*account, kNow);
    EXPECT_EQ(input.identityLine,
        QStringLiteral("Anthropic / Claude · #") + account->shortIdentifier()
            + QStringLiteral(" · Consumer subscription"));
    // Labels are joined as symbol=text so the expected list shows both; the order is the two
    // scopes, then the agent count, then the renewal date.
    std::vector<QString> scopes;
    for (const auto &label : input.scopeLabels)
        scopes.push_back(label.symbol + QStringLiteral("=") + label.text);
    EXPECT_EQ(scopes,
        (std::vector<QString> { QStringLiteral("cpu=claude-sonnet"),
            QStringLiteral("person.crop.circle.badge.checkmark=  "), QStringLiteral("person.3.fill=1 agents"),
            QStringLiteral("calendar=Renews ") + DisplayFormatters::dateTime(kNow + 10 * test::kDay) }));
    // The history's dollar unit gives the caption Usd, and the reset date is still formatted
    // although it has passed.
    EXPECT_EQ(input.unitCaption, QStringLiteral("Usd"));
    EXPECT_EQ(input.resetCountdown, QStringLiteral("Reset due"));
    EXPECT_EQ(input.resetDate, DisplayFormatters::dateTime(kNow - 60));

    // An account with plain usage and no extras has no scope labels. Its captions fall back to "No
    // history" and "No reset reported".
    const auto plain
        = SubscriptionMonitorCard::Input::from(*MonitoredAccount(QStringLiteral("Plain")).usage(3).build(), kNow);
    EXPECT_TRUE(plain.scopeLabels.empty());
    EXPECT_EQ(plain.unitCaption, QStringLiteral("No history"));
    EXPECT_EQ(plain.resetDate, QStringLiteral("No reset reported"));
}

TEST(MonitorCard, HorizonPanelsAndOtherSignals)
{
    // A historical window with no limit but 40 reported remaining, beside a single weekly window.
    UsageWindow reported = usageWindow(QStringLiteral("History"), UsageHorizon::historical, 12, std::nullopt);
    reported.reportedRemaining = 40;
    SubscriptionMonitorCard card(
        cardInput(MonitoredAccount(QStringLiteral("Mixed"))
                      .snapshot(usageSnapshot({
                          usageWindow(QStringLiteral("Weekly messages"), UsageHorizon::weekly, 10, 100),
                          reported,
                      }))));
    const auto *shortTerm = test::child(&card, QStringLiteral("shortTermPanel"));
    const auto *weekly = test::child(&card, QStringLiteral("weeklyPanel"));
    ASSERT_TRUE(shortTerm && weekly);
    // Only the weekly panel has a window, so the short-term panel shows its unavailable marker and
    // the weekly panel holds exactly one row.
    EXPECT_NE(shortTerm->findChild<QWidget *>(QStringLiteral("unavailable")), nullptr);
    EXPECT_EQ(weekly->findChild<QWidget *>(QStringLiteral("unavailable")), nullptr);
    EXPECT_EQ(weekly->findChildren<HorizonMetricRow *>().size(), 1);
    // A window without a limit reads "No limit" even with a reported remaining amount.
    EXPECT_EQ(visibleTexts(&card, QStringLiteral("allowance")), QStringList { QStringLiteral("No limit") });
    // A billing window with 30 used of 100 reads 100 − 30 = 70 messages remaining.
    EXPECT_EQ(AdditionalMetricRow::allowanceText(usageWindow(QStringLiteral("b"), UsageHorizon::billing, 30, 100)),
        QStringLiteral("70 messages remaining"));
}

TEST(MonitorCard, AmountsKeepTheirGroupingInTheCLocale)
{
    // What ICU makes of LANG=C.UTF-8, and the C locale by name.
    for (const char *locale : { "en_US_POSIX", "C" }) {
        // Runs each iteration under the given time zone and locale.
        test::ScopedEnvironment env("America/New_York", locale);
        // 81,660 used of 150,000 tokens leaves 68,340; all three numbers must keep their thousands
        // separators in both locales.
        SubscriptionMonitorCard card(cardInput(MonitoredAccount(QStringLiteral("Tokens"))
                                                   .snapshot(usageSnapshot({ usageWindow(QStringLiteral("Daily tokens"),
                                                       UsageHorizon::shortTerm, 81660, 150000, UsageUnit::tokens) }))));
        const auto *row = test::child(&card, QStringLiteral("horizonRow"));
        ASSERT_NE(row, nullptr) << locale;
        EXPECT_EQ(test::labelText(row, QStringLiteral("used")), QStringLiteral("81,660 tokens")) << locale;
        EXPECT_EQ(test::labelText(row, QStringLiteral("remaining")), QStringLiteral("68,340 tokens remaining"))
            << locale;
        EXPECT_EQ(test::labelText(row, QStringLiteral("limit")), QStringLiteral("of 150,000 tokens")) << locale;
    }
}

TEST(MonitorCard, OneDayOfTrendLeavesTheSparklineBlank)
{
    // One history point still counts as a chart rather than the empty text, yet nothing is painted
    // for it; three points paint something.
    const struct {
        const char *name;
        std::vector<double> values;
        bool drawn;
    } cases[] = {
        { "one day", { 5 }, false },
        { "three days", { 1, 4, 2 }, true },
    };
    for (const auto &c : cases) {
        UsageSnapshot snapshot
            = usageSnapshot({ usageWindow(QStringLiteral("Messages"), UsageHorizon::shortTerm, 5, 100) });
        // Points sit a day apart and end a day before kNow; for example, three values fall at kNow
        // − 3, − 2 and − 1 days.
        for (size_t day = 0; day < c.values.size(); ++day)
            snapshot.history.push_back(
                { kNow - double(c.values.size() - day) * test::kDay, c.values[day], UsageUnit::messages, {}, {} });
        SubscriptionMonitorCard card(cardInput(MonitoredAccount(QStringLiteral("Trend")).snapshot(snapshot)));
        test::render(&card, 700);
        auto *sparkline = test::child<SparklineChart>(&card, QStringLiteral("sparkline"));
        ASSERT_NE(sparkline, nullptr) << c.name;
        EXPECT_EQ(sparkline->input().points.size(), c.values.size()) << c.name;
        EXPECT_TRUE(sparkline->showsChart()) << c.name << ": one point is a chart, not the empty text";
        EXPECT_EQ(sparkline->accessibleName(), QStringLiteral("Recent usage trend")) << c.name;
        // Only what the sparkline itself paints, over a plain fill.
        QImage image(sparkline->size(), QImage::Format_ARGB32);
        image.fill(Palette::windowBackground());
        QPainter painter(&image);
        sparkline->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        EXPECT_EQ(test::inkPixels(image, Palette::windowBackground()) > 0, c.drawn) << c.name;
    }
}

// Built a part at a time (as the overview makes cards ahead of view), a card ends as one built whole: the same
// widgets, drawn the same. A snapshot's body comes in two parts, a note without one in one.
TEST(MonitorCard, ACardBuiltInPartsEndsAsOneBuiltWhole)
{
    const struct {
        const char *name;
        MonitoredAccount account;
        int parts;
    } cases[] = {
        { "with a snapshot", MonitoredAccount(QStringLiteral("Steady")).usage(40), 2 },
        { "without one", MonitoredAccount(QStringLiteral("Empty")), 1 },
    };
    for (const auto &c : cases) {
        const SubscriptionMonitorCard::Input input = cardInput(c.account);
        SubscriptionMonitorCard whole(input);
        // InParts defers the body: before any buildNextPart call, neither the footer nor the
        // no-snapshot note exists.
        SubscriptionMonitorCard inParts(input, SubscriptionMonitorCard::InParts {});
        EXPECT_EQ(inParts.findChild<QWidget *>(QStringLiteral("footer")), nullptr) << c.name;
        EXPECT_EQ(inParts.findChild<QWidget *>(QStringLiteral("noSnapshot")), nullptr) << c.name;
        int parts = 0;
        // The cap of 10 stops the loop if hasPartsLeft never turns false. The count must be 2 with
        // a snapshot and 1 without.
        while (inParts.hasPartsLeft() && parts < 10) {
            inParts.buildNextPart();
            ++parts;
        }
        EXPECT_EQ(parts, c.parts) << c.name;
        EXPECT_FALSE(whole.hasPartsLeft()) << c.name;
        QStringList wholeNames;
        QStringList partNames;
        // The object names of all descendants must match in creation order, and both cards must
        // then render identically at width 560.
        for (const QWidget *widget : whole.findChildren<QWidget *>())
            wholeNames << widget->objectName();
        for (const QWidget *widget : inParts.findChildren<QWidget *>())
            partNames << widget->objectName();
        EXPECT_EQ(partNames, wholeNames) << c.name;
        EXPECT_TRUE(test::render(&inParts, 560) == test::render(&whole, 560)) << c.name;
    }
}

TEST(MonitorCard, UnchangedInputKeepsTheContents)
{
    const auto account = MonitoredAccount(QStringLiteral("Steady")).usage(10).build();
    SubscriptionMonitorCard card(SubscriptionMonitorCard::Input::from(*account, kNow));
    // A guarded pointer to the contents widget turns null if setInput rebuilds it.
    QPointer<QWidget> contents = card.findChild<QWidget *>(QStringLiteral("contents"));
    // One second later every text is the same, so the contents must survive.
    card.setInput(SubscriptionMonitorCard::Input::from(*account, kNow + 1));
    EXPECT_FALSE(contents.isNull()) << "the same texts rebuild nothing";
    // 80 of 100 used changes the texts, so the contents are rebuilt and the pulse turns to watch.
    ASSERT_TRUE(account->setSnapshot(
        usageSnapshot({ usageWindow(QStringLiteral("Messages"), UsageHorizon::shortTerm, 80, 100) })));
    card.setInput(SubscriptionMonitorCard::Input::from(*account, kNow + 1));
    EXPECT_TRUE(contents.isNull());
    EXPECT_EQ(card.findChild<PulseBadge *>(QStringLiteral("pulseBadge"))->input().health, UsageHealth::watch);
}

} // namespace
} // namespace tallyvane
