#pragma once

#include "domain/AIProvider.h"
#include "domain/AgentBudget.h"
#include "domain/Instant.h"
#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"
#include "domain/UsageModelSummary.h"
#include "domain/UsagePoint.h"
#include "domain/UsageSource.h"
#include "domain/UsageWindow.h"
#include "ui/monitoring/HorizonMetricRow.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

#include <optional>
#include <vector>

class QBoxLayout;

namespace tallyvane {

class ProviderAccount;

// One tracked account in the overview's cards: who it is, how fresh and healthy, its short-term and weekly
// allowances, model and agent panels, other signals, a small trend and the next reset. It has no actions; the
// overview makes it the label of a button.
class SubscriptionMonitorCard : public RoundedBox {
    Q_OBJECT

public:
    struct ScopeLabel {
        QString symbol;
        QString text;

        bool operator==(const ScopeLabel &) const = default;
    };

    // Everything the card draws, with the texts that depend on the time already measured, so an unchanged input
    // means an unchanged card.
    struct Input {
        AIProvider provider = AIProvider::openAI;
        QString displayName;
        // "OpenAI · #1A2B3C · API organization / project".
        QString identityLine;
        std::vector<ScopeLabel> scopeLabels;
        UsageHealth pulse = UsageHealth::unavailable;
        SyncStatus status = SyncStatus::needsAttention;
        // Absent without a snapshot.
        std::optional<UsageSource> source;
        QString updatedText;

        bool hasSnapshot = false;
        QString syncMessage;
        std::vector<HorizonMetricRow::Input> shortTerm;
        std::vector<HorizonMetricRow::Input> weekly;
        std::vector<UsageModelSummary> modelSummaries;
        std::vector<AgentBudget> budgets;
        // The billing health, only when the snapshot has a billing signal and no judged quota.
        std::optional<UsageHealth> billingOnlyHealth;
        std::vector<UsageWindow> additional;
        QString unitCaption;
        std::vector<UsagePoint> trend;
        QString resetCountdown;
        QString resetDate;

        bool operator==(const Input &) const = default;

        static Input from(const ProviderAccount &account, Instant now);
    };

    explicit SubscriptionMonitorCard(const Input &input, QWidget *parent = nullptr);
    // Made in parts, for a list that makes its cards ahead of view a bit at a time: the header now, the rest a part
    // per buildNextPart(). It is shown only once no part is left.
    struct InParts { };
    SubscriptionMonitorCard(const Input &input, InParts, QWidget *parent = nullptr);
    bool hasPartsLeft() const { return m_partsLeft > 0; }
    void buildNextPart();

    // Rebuilds the card's contents, only when the input differs from the one shown.
    void setInput(const Input &input);
    const Input &input() const { return m_input; }

private:
    void build();
    void startBuilding();
    void finishBuilding();
    QWidget *makeHeader();
    void addNoSnapshotBody(QBoxLayout *stack);
    void addPanels(QBoxLayout *stack);
    void addDetails(QBoxLayout *stack);

    Input m_input;
    QWidget *m_contents = nullptr;
    int m_partsLeft = 0;
};

} // namespace tallyvane
