#pragma once

#include "domain/AIProvider.h"
#include "domain/SyncStatus.h"
#include "domain/UsageSource.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace tallyvane {

class ElidedLabel;
class ProviderLogo;
class SourceBadge;
class StatusBadge;
class SymbolView;

// The top of the account page: the provider's logo tile, the account's name, provider and kind, plan, scope and
// roster, and at the trailing side its status, data source and the time of its last update.
class AccountHeaderView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 14;
    static constexpr int kLogoSize = 28;
    static constexpr int kLogoTileSize = 46;
    static constexpr int kLogoTileRadius = 12;
    static constexpr qreal kLogoTileOpacity = 0.12;
    static constexpr int kLineSpacing = 4;
    static constexpr int kPlanSpacing = 6;
    static constexpr int kScopeSpacing = 8;
    static constexpr int kBadgeSpacing = 8;

    // A text with its symbol, in the plan and scope rows.
    struct Tag {
        QString text;
        QString symbol;

        bool operator==(const Tag &) const = default;
    };

    struct Input {
        AIProvider provider = AIProvider::openAI;
        QString displayName;
        // Provider and kind, joined by " · ".
        QString identityLine;
        std::optional<QString> planName;
        std::optional<Tag> planDetected;
        std::vector<Tag> scope;
        std::optional<QString> roster;
        SyncStatus status = SyncStatus::current;
        std::optional<UsageSource> source;
        QString updatedText;

        bool operator==(const Input &) const = default;
    };

    explicit AccountHeaderView(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

private:
    static QWidget *makeTag(QLabel **text, SymbolView **symbol);

    Input m_input;
    ProviderLogo *m_logo;
    QLabel *m_name;
    QLabel *m_identity;
    QWidget *m_planRow;
    QLabel *m_plan;
    QWidget *m_planDetected;
    QLabel *m_planDetectedText;
    SymbolView *m_planDetectedSymbol;
    QWidget *m_scopeRow;
    QHBoxLayout *m_scopeLayout;
    std::vector<std::pair<QWidget *, std::pair<QLabel *, SymbolView *>>> m_scopeTags;
    ElidedLabel *m_roster;
    StatusBadge *m_status;
    SourceBadge *m_source;
    QLabel *m_updated;
};

} // namespace tallyvane
