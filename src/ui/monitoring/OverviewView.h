#pragma once

#include "domain/Instant.h"
#include "ui/monitoring/MonitoringSort.h"
#include "ui/monitoring/MonitoringViewMode.h"
#include "ui/monitoring/OverviewRules.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace tallyvane {

class AttentionSection;
class EmptyStateCard;
class LazyScheduler;
class MonitorCardList;
class MonitorCardSlot;
class MonitoringHeader;
class SampleNotice;
class SubscriptionMatrix;
class SummaryTile;

// The dashboard of the overview and of each provider: summary tiles, the sample notice, the accounts that need
// attention, and every account as a monitor card grouped by provider or as a matrix row.
//
// It scales with the accounts it is given: an attention row, a card or a matrix row exists only while its place is in
// or near view (its scheduler makes it as it scrolls in and gives it back as it goes far out), each place keeps its
// own measured height, and an update redraws only what changed. The sort and the layout are the user's choices while
// the screen is shown: they survive updates and go back to "Attention first" and cards when the screen is shown afresh
// (the host calls resetViewState() when it shows the screen for another selection).
class OverviewView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 28;
    static constexpr int kSectionSpacing = 22;
    static constexpr int kMaximumContentWidth = 1000;
    static constexpr int kBrandMarkSize = 52;

    struct Input {
        QString title;
        // In the host's order (oldest first).
        AccountList accounts;
        // The time countdowns and the overdue test are measured against.
        Instant now = 0;
    };

    struct Callbacks {
        std::function<void()> onAdd;
        std::function<void(const QUuid &)> onSelect;
        std::function<void()> onClearSampleData;
    };

    explicit OverviewView(Callbacks callbacks, QWidget *parent = nullptr);
    ~OverviewView() override;

    void setInput(Input input);
    const Input &input() const { return m_input; }

    MonitoringSort sortMode() const { return m_sortMode; }
    MonitoringViewMode viewMode() const { return m_viewMode; }
    // As if the user chose them.
    void setSortMode(MonitoringSort sort);
    void setViewMode(MonitoringViewMode mode);
    // Back to the starting choices and the top of the page.
    void resetViewState();

    QScrollArea *scrollArea() const { return m_scroll; }
    // Every card place in screen order, made or not (places held back are laid out first).
    std::vector<MonitorCardSlot *> cardSlots();
    // Whether some attention rows or cards have no place laid out yet.
    bool holdsPlacesBack() const;
    int madeCardCount() const;
    SubscriptionMatrix *matrix() const { return m_matrix; }

    AttentionSection *attentionSection() const { return m_attention; }

    // Makes the attention rows and cards whose places are in (or near) view now rather than on the next turn of the
    // event loop.
    void makeVisibleContent();

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeHeader();
    void updateSections();
    void updateContent();
    void updateMatrix(const AccountList &sorted);

    Callbacks m_callbacks;
    Input m_input;
    MonitoringSort m_sortMode = MonitoringSort::attention;
    MonitoringViewMode m_viewMode = MonitoringViewMode::cards;

    QScrollArea *m_scroll;
    QWidget *m_page;
    QLabel *m_title;
    std::vector<SummaryTile *> m_tiles;
    SampleNotice *m_sampleNotice;
    EmptyStateCard *m_emptyCard;
    AttentionSection *m_attention;
    QWidget *m_monitoring;
    MonitoringHeader *m_monitoringHeader;
    MonitorCardList *m_cards;
    SubscriptionMatrix *m_matrix = nullptr;
    LazyScheduler *m_scheduler;
    bool m_wasHidden = false;
    // Whether the sections have followed an input yet (the first input, or none at the first show).
    bool m_sectionsMade = false;
};

} // namespace tallyvane
