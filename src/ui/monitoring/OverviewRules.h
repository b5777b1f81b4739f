#pragma once

#include "domain/AIProvider.h"
#include "domain/Instant.h"
#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"
#include "domain/UsageSnapshot.h"
#include "ui/monitoring/MonitoringSort.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tallyvane {

class ProviderAccount;

using AccountList = std::vector<std::shared_ptr<ProviderAccount>>;

// The overview's decisions, kept apart from its widgets: the orders, who needs attention, the five summary tiles and
// the provider groups. Every answer is computed afresh from the accounts and the given time.
class OverviewRules {
public:
    OverviewRules() = delete;

    // Sort weight of a sync status: 0 current, 1 stale or partial, 2 unsupported or needs attention, 3 the failures.
    static int statusPriority(SyncStatus status);
    // Higher means more in need of a look; the pulse weighs double the status.
    static int attentionScore(const ProviderAccount &account, Instant now);

    // Locale-aware name order: letter case ignored, runs of digits compared by their value ("Account 2" before
    // "Account 10"). Names it finds equal are not ordered.
    static bool nameLess(const QString &left, const QString &right);

    // The accounts in the chosen order. Ties on every key keep the order they were handed in.
    static AccountList sortedAccounts(const AccountList &accounts, MonitoringSort sort, Instant now);

    // The accounts that are not current or whose pulse is urgent or on watch, in the order handed in.
    static AccountList attentionAccounts(const AccountList &accounts, Instant now);

    // One line of the "Needs attention" list.
    struct AttentionRow {
        QUuid id;
        AIProvider provider = AIProvider::openAI;
        QString displayName;
        QString statusLine;
        UsageHealth pulse = UsageHealth::unavailable;

        bool operator==(const AttentionRow &) const = default;
    };
    static std::vector<AttentionRow> attentionRows(const AccountList &accounts, Instant now);
    // "Usage pulse: Watch" for a current account listed for its pulse; the stored message otherwise.
    static QString attentionStatusLine(const ProviderAccount &account, Instant now);

    // The colour of a tile's title line.
    enum class TileAccent { accent, green, orange, red };

    // One summary tile.
    struct Tile {
        QString title;
        QString value;
        QString detail;
        QString icon;
        TileAccent accent = TileAccent::accent;

        bool operator==(const Tile &) const = default;
    };

    // Accounts, Current, Attention, Next (or Overdue) reset and Spend, in that order.
    static std::vector<Tile> tiles(const AccountList &accounts, Instant now);

    // While any account holds sample data, the screen says so.
    static bool showsSampleNotice(const AccountList &accounts);

    // The providers that have accounts, in the providers' own order, each with its accounts in the given order.
    struct ProviderGroup {
        AIProvider provider = AIProvider::openAI;
        AccountList accounts;
    };
    static std::vector<ProviderGroup> providerGroups(const AccountList &sorted);
    // "1 subscription", "3 subscriptions".
    static QString subscriptionCountText(int count);

    // How a screen reader names an account's card or matrix row: the name and the two badges a sighted user reads
    // beside it, "Claude · Team, Watch, Stale".
    static QString accountAccessibleName(const QString &displayName, UsageHealth pulse, SyncStatus status);

    // A snapshot with no judged short-term or weekly quota but a judged billing window.
    static bool isBillingOnly(const std::optional<UsageSnapshot> &snapshot);
};

} // namespace tallyvane
