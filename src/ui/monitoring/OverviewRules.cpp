/*
 * Works out what the overview shows, apart from any widget: the account order for each sort, which
 * accounts need attention and their rows, the five summary tiles, the provider groups and a few
 * accessible or count texts. Every function is static and reads only the accounts and the time it
 * is handed, so two calls with the same input give the same answer. sortedAccounts reads each
 * account's score, reset and name once into a SortKey before a stable sort. attentionRows filters
 * through attentionAccounts and attentionStatusLine. tiles makes a single pass over the accounts
 * that tallies counts, the earliest reset and spend.
 */
#include "ui/monitoring/OverviewRules.h"

#include "ui/monitoring/AccountDetailRules.h"

#include "domain/DisplayFormatters.h"
#include "domain/UsageSource.h"
#include "store/ProviderAccount.h"

#include <QCollator>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <set>

namespace tallyvane {

namespace {

// Builds a new collator on each call. nameLess therefore pays for one on every comparison, while
// sortedAccounts builds one per sort and captures it in its comparator.
QCollator nameCollator()
{
    // The C locale has no collation rules, and Qt then compares code points and ignores the numeric mode ("Team 99"
    // after "Team 198"); the neutral English rules keep digit runs in value order there.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator { locale };
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// What the comparison reads of an account, read once per sort rather than once per comparison.
struct SortKey {
    std::shared_ptr<ProviderAccount> account;
    // Only the key the chosen sort reads is filled: score for attention, reset for nextReset. The
    // other keeps its default and is never compared.
    int score = 0;
    std::optional<Instant> reset;
    QString name;
};

std::optional<Instant> finiteReset(const ProviderAccount &account)
{
    const auto &summary = account.snapshotSummary();
    // An account with no snapshot summary has no reset, the same as one that reports none.
    if (!summary)
        return std::nullopt;
    const std::optional<Instant> reset = summary->nextReset;
    // A date that is not a number would break the order; it counts as no reset at all.
    if (reset && !std::isfinite(*reset))
        return std::nullopt;
    return reset;
}

} // namespace

// Statuses that share a weight fall through to the next to tie, so only the name separates them
// under the attention sort.
int OverviewRules::statusPriority(SyncStatus status)
{
    switch (status) {
    case SyncStatus::current:
        return 0;
    case SyncStatus::stale:
    case SyncStatus::partial:
        return 1;
    case SyncStatus::unsupported:
    case SyncStatus::needsAttention:
        return 2;
    case SyncStatus::offline:
    case SyncStatus::unauthorized:
    case SyncStatus::rateLimited:
        return 3;
    }
    // Reached only by a value outside the named cases, which then weighs as much as unsupported or
    // needs attention.
    return 2;
}

int OverviewRules::attentionScore(const ProviderAccount &account, Instant now)
{
    // The status gives 0 to 3 and the pulse's priority counts twice. With pulse priorities of 1
    // and 0, a stale account (1 + 2 = 3) ties an offline one (3 + 0 = 3), and their names decide.
    return statusPriority(account.effectiveSyncStatus(now)) + 2 * priority(account.pulse(now));
}

bool OverviewRules::nameLess(const QString &left, const QString &right)
{
    // A fresh collator per comparison; fine for a single test, but sortedAccounts does not call
    // this in its sort loop.
    return nameCollator().compare(left, right) < 0;
}

AccountList OverviewRules::sortedAccounts(const AccountList &accounts, MonitoringSort sort, Instant now)
{
    std::vector<SortKey> keys;
    keys.reserve(accounts.size());
    for (const auto &account : accounts) {
        // The display name is copied once here, so the comparator never calls back into the
        // account.
        SortKey key { account, 0, std::nullopt, account->displayName() };
        if (sort == MonitoringSort::attention)
            key.score = attentionScore(*account, now);
        else if (sort == MonitoringSort::nextReset)
            key.reset = finiteReset(*account);
        keys.push_back(std::move(key));
    }
    const QCollator collator = nameCollator();
    // The comparator stays a strict weak order. Attention puts the higher score first, nextReset
    // puts the earlier reset first, and any tie, or any other sort, falls to the collated name.
    const auto before = [&collator, sort](const SortKey &a, const SortKey &b) {
        if (sort == MonitoringSort::attention && a.score != b.score)
            return a.score > b.score;
        if (sort == MonitoringSort::nextReset && a.reset != b.reset) {
            // No reset counts as the distant future, after every real date.
            if (!a.reset || !b.reset)
                return a.reset.has_value();
            return *a.reset < *b.reset;
        }
        return collator.compare(a.name, b.name) < 0;
    };
    // A stable sort, so accounts whose keys and collated names all tie keep the order they were
    // handed in.
    std::stable_sort(keys.begin(), keys.end(), before);
    AccountList sorted;
    sorted.reserve(keys.size());
    // The keys are thrown away after this, so their shared pointers are moved out rather than
    // copied.
    for (auto &key : keys)
        sorted.push_back(std::move(key.account));
    return sorted;
}

AccountList OverviewRules::attentionAccounts(const AccountList &accounts, Instant now)
{
    AccountList listed;
    for (const auto &account : accounts) {
        const UsageHealth pulse = account->pulse(now);
        // An account is listed for either reason. A current account with an urgent or watch pulse
        // qualifies, and so does any non-current account, whatever its pulse.
        if (account->effectiveSyncStatus(now) != SyncStatus::current || pulse == UsageHealth::urgent
            || pulse == UsageHealth::watch)
            listed.push_back(account);
    }
    return listed;
}

QString OverviewRules::attentionStatusLine(const ProviderAccount &account, Instant now)
{
    // A current account can only be listed for its pulse, so its line names the pulse. Every other
    // account shows its stored sync message.
    if (account.effectiveSyncStatus(now) == SyncStatus::current)
        return QObject::tr("Usage pulse: %1").arg(title(account.pulse(now)));
    return account.syncMessage();
}

std::vector<OverviewRules::AttentionRow> OverviewRules::attentionRows(const AccountList &accounts, Instant now)
{
    std::vector<AttentionRow> rows;
    for (const auto &account : attentionAccounts(accounts, now)) {
        // The braces follow AttentionRow's field order: id, provider, name, status line, pulse.
        rows.push_back({ account->id(), account->provider(), account->displayName(), attentionStatusLine(*account, now),
            account->pulse(now) });
    }
    return rows;
}

std::vector<OverviewRules::Tile> OverviewRules::tiles(const AccountList &accounts, Instant now)
{
    int current = 0;
    int urgent = 0;
    int watch = 0;
    std::optional<Instant> earliestReset;
    bool anySpendSignal = false;
    double spendTotal = 0;
    std::set<UsageSource> spendSources;
    for (const auto &account : accounts) {
        if (account->effectiveSyncStatus(now) == SyncStatus::current)
            ++current;
        const UsageHealth pulse = account->pulse(now);
        urgent += pulse == UsageHealth::urgent;
        watch += pulse == UsageHealth::watch;
        const auto &summary = account->snapshotSummary();
        // An account with no summary still counts toward Current, urgent and watch, but it adds
        // nothing to the reset or Spend tiles.
        if (!summary)
            continue;
        if (const auto reset = summary->nextReset; reset && (!earliestReset || *reset < *earliestReset))
            earliestReset = reset;
        // Only the first dollar window of the billing windows counts; other units never do.
        if (summary->hasSpend) {
            anySpendSignal = true;
            spendSources.insert(summary->source);
            // A summary that has spend but no amount still counts as a signal and a source, and it
            // adds nothing to the total.
            if (summary->spendUsed)
                spendTotal += *summary->spendUsed;
        }
    }
    // A reset at exactly now already counts as overdue.
    const bool overdue = earliestReset && *earliestReset <= now;

    std::vector<Tile> result;
    result.push_back({ QObject::tr("Accounts"), DisplayFormatters::count(static_cast<qint64>(accounts.size())),
        QObject::tr("independent connections"), QStringLiteral("person.2.fill"), TileAccent::accent });
    result.push_back({ QObject::tr("Current"), DisplayFormatters::count(current),
        current == 1 ? QObject::tr("fresh snapshot") : QObject::tr("fresh snapshots"),
        QStringLiteral("checkmark.circle.fill"), TileAccent::accent });
    // The value sums both pulses, and the colour follows the worst of them. For example, 1 urgent
    // and 3 watch show 4 in red; 0 and 2 show 2 in orange; 0 and 0 show green.
    result.push_back({ QObject::tr("Attention"), DisplayFormatters::count(urgent + watch),
        QObject::tr("%1 urgent · %2 watch").arg(DisplayFormatters::count(urgent), DisplayFormatters::count(watch)),
        QStringLiteral("exclamationmark.triangle.fill"),
        urgent > 0 ? TileAccent::red : (watch > 0 ? TileAccent::orange : TileAccent::green) });
    result.push_back({ overdue ? QObject::tr("Overdue reset") : QObject::tr("Next reset"),
        DisplayFormatters::resetCountdown(earliestReset, now),
        earliestReset ? DisplayFormatters::dateTime(earliestReset) : QObject::tr("No reset reported"),
        QStringLiteral("timer"), overdue ? TileAccent::red : TileAccent::accent });
    QString spendDetail = QObject::tr("no cost signal");
    // spendSources is a set, so several accounts from one source still name that source, and two
    // distinct sources give "mixed".
    if (spendSources.size() == 1)
        spendDetail = QObject::tr("%1 signal").arg(title(*spendSources.begin()));
    else if (spendSources.size() > 1)
        spendDetail = QObject::tr("mixed data sources");
    // With no spend signal at all the tile shows a dash, so a real total of $0 can be told apart
    // from having no data.
    result.push_back({ QObject::tr("Spend"),
        anySpendSignal ? DisplayFormatters::metric(spendTotal, UsageUnit::dollars) : QStringLiteral("—"), spendDetail,
        QStringLiteral("dollarsign.circle"), TileAccent::accent });
    return result;
}

bool OverviewRules::showsSampleNotice(const AccountList &accounts)
{
    return std::any_of(
        accounts.begin(), accounts.end(), [](const auto &account) { return account->sampleDataEnabled(); });
}

std::vector<OverviewRules::ProviderGroup> OverviewRules::providerGroups(const AccountList &sorted)
{
    std::vector<ProviderGroup> groups;
    // Groups follow allCases order, not the order of the accounts, and each group keeps the order
    // of sorted. Providers with no accounts get no group; each provider scans the whole list once.
    for (AIProvider provider : allCases<AIProvider>()) {
        ProviderGroup group { provider, {} };
        for (const auto &account : sorted) {
            if (account->provider() == provider)
                group.accounts.push_back(account);
        }
        if (!group.accounts.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

QString OverviewRules::subscriptionCountText(int count)
{
    // Only exactly 1 takes the singular, so 0 reads "0 subscriptions".
    return count == 1 ? QObject::tr("1 subscription") : QObject::tr("%1 subscriptions").arg(count);
}

QString OverviewRules::accountAccessibleName(const QString &displayName, UsageHealth pulse, SyncStatus status)
{
    // The parts follow the visual order: name, then the pulse badge, then the status badge.
    return QObject::tr("%1, %2, %3").arg(displayName, title(pulse), title(status));
}

bool OverviewRules::isBillingOnly(const std::optional<UsageSnapshot> &snapshot)
{
    // No snapshot is never billing-only; otherwise the answer is whether AccountDetailRules judges
    // a billing-only health for it.
    return snapshot && AccountDetailRules::billingOnlyHealth(*snapshot).has_value();
}

} // namespace tallyvane
