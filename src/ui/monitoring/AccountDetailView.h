#pragma once

#include "ui/components/ConfirmationDialog.h"

#include "ui/components/EmptyStateCard.h"
#include "ui/monitoring/AccountHeaderView.h"
#include "ui/monitoring/AllowancesSection.h"
#include "ui/monitoring/BillingOnlyCallout.h"
#include "ui/monitoring/ConnectionPanel.h"
#include "ui/monitoring/ProvenanceSection.h"
#include "ui/monitoring/TrendSection.h"
#include "ui/monitoring/WarningCallout.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QScrollArea;

namespace tallyvane {

// The page of one account: its header, how it is connected, and then what its current snapshot says (callouts,
// allowances, trends, data source) or an invitation to the first refresh. It changes nothing itself: refresh, edit
// and sign-out (after its own question) go to the host. The host keeps one page and feeds it with setInput.
class AccountDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 28;
    static constexpr int kBlockSpacing = 22;
    static constexpr int kMaximumColumnWidth = 1000;

    // What the snapshot shows, in page order; absent parts are left out.
    struct Sections {
        std::optional<WarningCallout::Input> warning;
        std::optional<BillingOnlyCallout::Input> billingOnly;
        AllowancesSection::Input allowances;
        TrendSection::Input recentUsage;
        std::optional<TrendSection::Input> billingTrend;
        ProvenanceSection::Input provenance;

        bool operator==(const Sections &) const = default;
    };

    struct Input {
        // The account shown; a page handed another account closes the question it was asking.
        QUuid accountID;
        AccountHeaderView::Input header;
        ConnectionPanel::Input connection;
        // Absent without a snapshot: the empty state stands in for them.
        std::optional<Sections> sections;
        EmptyStateCard::Input emptyState;
        // The toolbar's refresh item: "Refresh", or "Refreshing" while disabled.
        QString toolbarRefreshTitle;
        bool refreshEnabled = true;

        bool operator==(const Input &) const = default;
    };

    struct Callbacks {
        std::function<void()> onRefresh;
        std::function<void()> onEdit;
        // Called only after the user confirmed the sign-out.
        std::function<void()> onLogout;
    };

    AccountDetailView(const Input &input, const Callbacks &callbacks, QWidget *parent = nullptr);
    ~AccountDetailView() override;

    void setInput(const Input &input);
    void setCallbacks(const Callbacks &callbacks);
    const Input &input() const { return m_input; }

    // The page's two items for the window's toolbar, in order: refresh, then edit. The host places them.
    QAction *refreshAction() const { return m_refreshAction; }
    QAction *editAction() const { return m_editAction; }

    // The sign-out question while it is open.
    ConfirmationDialog *logoutConfirmation() const { return m_logoutDialog; }
    bool showLogoutConfirmation() const { return !m_logoutDialog.isNull(); }

    QScrollArea *scrollArea() const { return m_scroll; }

private:
    void openLogoutConfirmation();

    Input m_input;
    Callbacks m_callbacks;
    QScrollArea *m_scroll;
    AccountHeaderView *m_header;
    ConnectionPanel *m_connection;
    WarningCallout *m_warning;
    BillingOnlyCallout *m_billingOnly;
    AllowancesSection *m_allowances;
    TrendSection *m_recentUsage;
    TrendSection *m_billingTrend;
    ProvenanceSection *m_provenance;
    EmptyStateCard *m_empty;
    QAction *m_refreshAction;
    QAction *m_editAction;
    QPointer<ConfirmationDialog> m_logoutDialog;
};

} // namespace tallyvane
