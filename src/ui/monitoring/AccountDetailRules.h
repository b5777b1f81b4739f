#pragma once

#include "domain/ConnectionMode.h"
#include "domain/Instant.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/monitoring/AccountDetailView.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tallyvane {

class ProviderAccount;
struct UsageSnapshot;

// What the account page shows for an account at a moment: every text, condition and order, without widgets.
class AccountDetailRules {
public:
    AccountDetailRules() = delete;

    static AccountDetailView::Input input(const ProviderAccount &account, bool isRefreshing, Instant now);

    static AccountHeaderView::Input header(const ProviderAccount &account, Instant now);
    static std::vector<AccountHeaderView::Tag> scopeTags(const ProviderAccount &account);
    static ConnectionPanel::Input connection(const ProviderAccount &account, bool isRefreshing, Instant now);
    static AccountDetailView::Sections sections(
        const ProviderAccount &account, const UsageSnapshot &snapshot, Instant now);
    static EmptyStateCard::Input emptyState(ConnectionMode mode);

    // The connection panel's four tables, by mode.
    static QString connectionIcon(ConnectionMode mode);
    static QColor connectionColor(ConnectionMode mode);
    static QString connectionTitle(ConnectionMode mode);
    static QString connectionMessage(ConnectionMode mode);
    // In place of the key mode's message while the last refresh could not read the key.
    static QString unreadableCredentialMessage();
    static QString emptyMessage(ConnectionMode mode);
    static QString emptyActionTitle(ConnectionMode mode);

    static QString toolbarRefreshTitle(bool isRefreshing);
    static QString panelRefreshTitle(bool isRefreshing);

    // The billing health when the snapshot judges only its billing period; absent otherwise.
    static std::optional<UsageHealth> billingOnlyHealth(const UsageSnapshot &snapshot);
    static TrendSection::Input recentUsage(const ProviderAccount &account, const UsageSnapshot &snapshot);
    // Absent when the account's billing trend has no points.
    static std::optional<TrendSection::Input> billingTrend(
        const ProviderAccount &account, const UsageSnapshot &snapshot);
    static ProvenanceSection::Input provenance(const ProviderAccount &account, const UsageSnapshot &snapshot);
    // API keys reach the official usage endpoints of OpenAI only; elsewhere a subscription is followed by hand.
    static bool showsConsumerNote(AIProvider provider, ConnectionMode mode);

    // Each word with its first letter in upper case and the rest in lower case ("USD" reads "Usd").
    static QString capitalizedWords(const QString &text);

    static ConfirmationDialog::Texts logoutConfirmation();
};

} // namespace tallyvane
