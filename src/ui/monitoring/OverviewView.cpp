#include "ui/monitoring/OverviewView.h"

#include "store/ProviderAccount.h"
#include "ui/components/AppBrandMark.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/components/HeldBackPlaces.h"
#include "ui/monitoring/AttentionRowSlot.h"
#include "ui/monitoring/AttentionSection.h"
#include "ui/monitoring/MatrixRowSlot.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/MonitoringHeader.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/ProviderGroupView.h"
#include "ui/monitoring/SampleNotice.h"
#include "ui/monitoring/SubscriptionMatrix.h"
#include "ui/monitoring/SummaryTile.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <set>

namespace tallyvane {

namespace {

constexpr int kHeaderSpacing = 14;
constexpr int kTitleSpacing = 6;
constexpr int kTileSpacing = 12;
// Rows and cards this far beyond the visible part, as a share of its height, are made ahead of time.
constexpr double kLookAhead = 0.5;
// Made rows and cards further than this beyond the visible part are given back: further than they are made ahead,
// so a place at the edge is not made and released in turn.
constexpr double kKeepBeyond = 1.0;
// Making rows and cards changes heights, which can bring further places into view; this bounds the rounds.
constexpr int kMaxRounds = 8;
// Places held back are laid out this many per turn of the event loop with nothing else to do.
constexpr int kHeldBackPerTurn = 50;

std::optional<QColor> tileColor(OverviewRules::TileAccent accent)
{
    switch (accent) {
    case OverviewRules::TileAccent::accent:
        return std::nullopt;
    case OverviewRules::TileAccent::green:
        return Palette::green();
    case OverviewRules::TileAccent::orange:
        return Palette::orange();
    case OverviewRules::TileAccent::red:
        return Palette::red();
    }
    return std::nullopt;
}

void settleLayouts()
{
    // Twice: a layout that settles asks its parent to settle in turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

OverviewView::OverviewView(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_scroll(new QScrollArea(this))
    , m_page(new QWidget)
    , m_title(Labels::plain(QString(), TextStyle::largeTitle, Palette::text(), QFont::Bold))
    , m_sampleNotice(new SampleNotice({ [this] {
        if (m_callbacks.onClearSampleData)
            m_callbacks.onClearSampleData();
    } }))
    , m_emptyCard(new EmptyStateCard(
          { tr("No accounts in this view"),
              tr("Add an account to start tracking provider-native limits, reset times, and freshness."),
              tr("Add Account") },
          { [this] {
              if (m_callbacks.onAdd)
                  m_callbacks.onAdd();
          } }))
    , m_attention(new AttentionSection)
    , m_monitoring(new QWidget)
    , m_monitoringHeader(new MonitoringHeader({
          .onViewModeChanged = [this](MonitoringViewMode mode) { setViewMode(mode); },
          .onSortChanged = [this](MonitoringSort sort) { setSortMode(sort); },
      }))
    , m_cards(new QWidget)
{
    setObjectName(QStringLiteral("overview"));
    auto *outer = MonitoringParts::column(this, 0);
    outer->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette background = m_scroll->palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    m_scroll->setPalette(background);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(background);
    m_scroll->viewport()->installEventFilter(this);
    // A scroll makes at once only what comes into view; what lies just beyond it is made in the turns that follow, a
    // piece per turn, so no single step of a wheel waits for more than what it shows.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        makeContent(Reach::inView);
        scheduleIdleWork();
    });

    m_page->setObjectName(QStringLiteral("overviewPage"));
    auto *pageRow = MonitoringParts::row(m_page, 0);
    pageRow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("overviewColumn"));
    column->setMaximumWidth(kMaximumContentWidth);
    pageRow->addWidget(column, 1);
    pageRow->addStretch(0);
    auto *stack = MonitoringParts::column(column, kSectionSpacing);

    stack->addWidget(makeHeader());

    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("tiles"));
    auto *tileRow = MonitoringParts::row(tiles, kTileSpacing);
    for (int index = 0; index < 5; ++index) {
        auto *tile = new SummaryTile({});
        tile->setObjectName(QStringLiteral("tile%1").arg(index));
        m_tiles.push_back(tile);
        tileRow->addWidget(tile);
    }
    tileRow->addStretch(1);
    stack->addWidget(tiles);

    stack->addWidget(m_sampleNotice);
    m_emptyCard->setObjectName(QStringLiteral("emptyState"));
    stack->addWidget(m_emptyCard);
    stack->addWidget(m_attention);

    m_monitoring->setObjectName(QStringLiteral("monitoring"));
    auto *monitoring = MonitoringParts::column(m_monitoring, Metrics::kLineSpacing);
    monitoring->addWidget(m_monitoringHeader);
    m_cards->setObjectName(QStringLiteral("cards"));
    auto *groups = MonitoringParts::column(m_cards, kGroupSpacing);
    for (AIProvider provider : allCases<AIProvider>()) {
        auto *group = new ProviderGroupView(provider);
        group->setVisible(false);
        m_groups.push_back(group);
        groups->addWidget(group);
    }
    monitoring->addWidget(m_cards);
    stack->addWidget(m_monitoring);
    stack->addStretch(1);

    // The scroll area measures the page it is given at once: the sections that wait for an input are left out of
    // that first measure (the input decides which of them show).
    m_emptyCard->hide();
    m_monitoring->hide();
    m_sampleNotice->hide();
    m_scroll->setWidget(m_page);
    // Opaque, so a scroll moves the pixels already drawn and paints only the strip that comes into view.
    m_page->setPalette(background);
    m_page->setAutoFillBackground(true);
    m_page->installEventFilter(this);
    // The sections follow the first input; laid out for no accounts here, they would be measured for nothing when
    // the input comes right after, as it does in the window.
}

OverviewView::~OverviewView() = default;

QWidget *OverviewView::makeHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("overviewHeader"));
    auto *row = MonitoringParts::row(header, kHeaderSpacing);
    auto *mark = new AppBrandMark({ kBrandMarkSize });
    mark->setObjectName(QStringLiteral("brandMark"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTitleSpacing);
    m_title->setObjectName(QStringLiteral("title"));
    texts->addWidget(m_title);
    auto *tagline
        = Labels::wrapped(tr("A calm view of usage, allowances, and reset timing across independent accounts."),
            TextStyle::body, Palette::secondaryText());
    tagline->setObjectName(QStringLiteral("tagline"));
    texts->addWidget(tagline);
    row->addLayout(texts, 1);
    return header;
}

void OverviewView::setInput(Input input)
{
    m_input = std::move(input);
    updateSections();
}

void OverviewView::setSortMode(MonitoringSort sort)
{
    if (sort == m_sortMode)
        return;
    m_sortMode = sort;
    m_monitoringHeader->setChoices(m_viewMode, m_sortMode);
    updateContent();
}

void OverviewView::setViewMode(MonitoringViewMode mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    m_monitoringHeader->setChoices(m_viewMode, m_sortMode);
    updateContent();
}

void OverviewView::resetViewState()
{
    m_sortMode = MonitoringSort::attention;
    m_viewMode = MonitoringViewMode::cards;
    m_monitoringHeader->setChoices(m_viewMode, m_sortMode);
    updateContent();
    m_scroll->verticalScrollBar()->setValue(0);
}

void OverviewView::updateSections()
{
    m_sectionsMade = true;
    const AccountList &accounts = m_input.accounts;
    const Instant now = m_input.now;
    m_title->setText(m_input.title);
    const std::vector<OverviewRules::Tile> tiles = OverviewRules::tiles(accounts, now);
    for (size_t index = 0; index < tiles.size() && index < m_tiles.size(); ++index) {
        const OverviewRules::Tile &tile = tiles[index];
        const SummaryTile::Input input { tile.title, tile.value, tile.detail, tile.icon, tileColor(tile.accent) };
        if (!(m_tiles[index]->input() == input))
            m_tiles[index]->setInput(input);
    }
    m_sampleNotice->setVisible(OverviewRules::showsSampleNotice(accounts));
    const bool empty = accounts.empty();
    m_emptyCard->setVisible(empty);
    m_monitoring->setVisible(!empty);
    m_attention->setInput(
        { empty ? std::vector<OverviewRules::AttentionRow>() : OverviewRules::attentionRows(accounts, now) });
    updateContent();
}

void OverviewView::updateContent()
{
    const AccountList sorted = OverviewRules::sortedAccounts(m_input.accounts, m_sortMode, m_input.now);
    const bool cards = m_viewMode == MonitoringViewMode::cards;
    m_cards->setVisible(cards);
    if (m_matrix)
        m_matrix->setVisible(!cards);
    // Only the shown layout follows the data; the other catches up when it is chosen, and gives its widgets back.
    if (cards) {
        updateCards(sorted);
        if (m_matrix) {
            for (MatrixRowSlot *row : m_matrix->rowPlaces())
                row->releaseContent();
        }
    } else {
        updateMatrix(sorted);
        for (MonitorCardSlot *slot : std::as_const(m_slots))
            slot->releaseCard();
    }
    scheduleContent();
}

void OverviewView::updateCards(const AccountList &sorted)
{
    const std::vector<OverviewRules::ProviderGroup> groups = OverviewRules::providerGroups(sorted);
    // Cards laid out in full lay out new accounts at once; while some are held back (or there are none), a group
    // keeps as many laid out as it had, the first of its new order.
    const bool holdingBack = m_slots.isEmpty() || cardsHeldBack();
    m_groupAccounts.assign(m_groups.size(), {});
    std::set<QUuid> kept;
    for (size_t index = 0; index < m_groups.size(); ++index) {
        ProviderGroupView *groupView = m_groups[index];
        const auto group = std::find_if(groups.begin(), groups.end(),
            [groupView](const auto &candidate) { return candidate.provider == groupView->provider(); });
        if (group == groups.end())
            continue;
        m_groupAccounts[index] = group->accounts;
        const size_t laid
            = holdingBack ? std::min(groupView->cardSlots().size(), group->accounts.size()) : group->accounts.size();
        for (size_t position = 0; position < laid; ++position)
            kept.insert(group->accounts[position]->id());
    }
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (kept.count(it.key())) {
            ++it;
            continue;
        }
        // Deleted later: its click may be what removed the account.
        m_tabChain.clear();
        it.value()->hide();
        it.value()->deleteLater();
        it = m_slots.erase(it);
    }
    for (size_t index = 0; index < m_groups.size(); ++index) {
        const AccountList &accounts = m_groupAccounts[index];
        std::vector<MonitorCardSlot *> placed;
        for (const auto &account : accounts) {
            if (!kept.count(account->id()))
                break;
            placed.push_back(cardSlotFor(account));
        }
        m_groups[index]->setCardSlots(placed, int(accounts.size()));
    }
    // Tab walks the cards as they are drawn, whatever order they were made in.
    const std::vector<MonitorCardSlot *> chain = laidCardSlots();
    if (chain != m_tabChain)
        linkTabChain(chain, 0);
}

MonitorCardSlot *OverviewView::cardSlotFor(const std::shared_ptr<ProviderAccount> &account)
{
    MonitorCardSlot *&slot = m_slots[account->id()];
    if (!slot) {
        slot = new MonitorCardSlot;
        connect(slot, &QAbstractButton::clicked, this, [this, slot] {
            if (m_callbacks.onSelect)
                m_callbacks.onSelect(slot->accountID());
        });
    }
    slot->setAccount(account, m_input.now);
    return slot;
}

void OverviewView::linkTabChain(const std::vector<MonitorCardSlot *> &chain, size_t from)
{
    QWidget *previous = from == 0 ? static_cast<QWidget *>(m_monitoringHeader->sortPicker()) : chain[from - 1];
    for (size_t index = from; index < chain.size(); ++index) {
        setTabOrder(previous, chain[index]);
        previous = chain[index];
    }
    m_tabChain = chain;
}

void OverviewView::layOutMoreCards(size_t group, int count)
{
    ProviderGroupView *groupView = m_groups[group];
    const AccountList &accounts = m_groupAccounts[group];
    std::vector<MonitorCardSlot *> placed = groupView->cardSlots();
    const size_t end = std::min(placed.size() + size_t(std::max(count, 0)), accounts.size());
    if (end <= placed.size())
        return;
    while (placed.size() < end)
        placed.push_back(cardSlotFor(accounts[placed.size()]));
    groupView->setCardSlots(placed, int(accounts.size()));
    // The new places follow the last laid out card of the groups before them in Tab's walk.
    const std::vector<MonitorCardSlot *> chain = laidCardSlots();
    size_t from = 0;
    while (from < chain.size() && from < m_tabChain.size() && chain[from] == m_tabChain[from])
        ++from;
    linkTabChain(chain, from);
}

bool OverviewView::holdsPlacesBack() const
{
    return m_attention->heldBackCount() > 0 || cardsHeldBack();
}

bool OverviewView::cardsHeldBack() const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
        [](const ProviderGroupView *group) { return int(group->cardSlots().size()) < group->accountCount(); });
}

bool OverviewView::layOutHeldBack(int count, bool all)
{
    int left = count;
    if (const int rows = std::min(m_attention->heldBackCount(), left); rows > 0) {
        m_attention->layOutMore(rows);
        left -= rows;
    }
    // The cards of the other layout wait until it is chosen, unless all are asked for.
    const bool cards = all || m_viewMode == MonitoringViewMode::cards;
    for (size_t group = 0; cards && group < m_groups.size() && left > 0; ++group) {
        const int held = m_groups[group]->accountCount() - int(m_groups[group]->cardSlots().size());
        if (held > 0) {
            layOutMoreCards(group, std::min(held, left));
            left -= std::min(held, left);
        }
    }
    return left < count;
}

bool OverviewView::layOutHeldBackAbove(int bottom)
{
    // As many places as reach from the top of each block down to `bottom`, at their estimated height.
    const auto due = [this, bottom](const HeldBackPlaces *block) {
        if (block->isHidden())
            return 0;
        const int y = block->mapTo(m_page, QPoint(0, 0)).y();
        return y <= bottom ? block->placesWithin(bottom - y) : 0;
    };
    bool laid = false;
    if (!m_attention->isHidden()) {
        if (const int rows = due(m_attention->heldBack()); rows > 0) {
            m_attention->layOutMore(rows);
            laid = true;
        }
    }
    if (m_monitoring->isHidden() || m_viewMode != MonitoringViewMode::cards)
        return laid;
    for (size_t group = 0; group < m_groups.size(); ++group) {
        if (m_groups[group]->isHidden())
            continue;
        if (const int cards = due(m_groups[group]->heldBack()); cards > 0) {
            layOutMoreCards(group, cards);
            laid = true;
        }
    }
    return laid;
}

void OverviewView::updateMatrix(const AccountList &sorted)
{
    SubscriptionMatrix::Input input;
    input.rows.reserve(sorted.size());
    for (const auto &account : sorted)
        input.rows.push_back(SubscriptionMatrix::Row::from(*account, m_input.now));
    if (!m_matrix) {
        m_matrix = new SubscriptionMatrix(input, { [this](const QUuid &id) {
            if (m_callbacks.onSelect)
                m_callbacks.onSelect(id);
        } },
            SubscriptionMatrix::RowCells::madeOnRequest);
        m_monitoring->layout()->addWidget(m_matrix);
        m_matrix->show();
    } else {
        m_matrix->setInput(input);
    }
    if (!m_matrix->rowPlaces().empty())
        setTabOrder(m_monitoringHeader->sortPicker(), m_matrix->rowPlaces().front());
}

std::vector<MonitorCardSlot *> OverviewView::cardSlots()
{
    layOutHeldBack(std::numeric_limits<int>::max(), true);
    return laidCardSlots();
}

std::vector<MonitorCardSlot *> OverviewView::laidCardSlots() const
{
    std::vector<MonitorCardSlot *> result;
    for (ProviderGroupView *group : m_groups) {
        if (group->isHidden())
            continue;
        result.insert(result.end(), group->cardSlots().begin(), group->cardSlots().end());
    }
    return result;
}

int OverviewView::madeCardCount() const
{
    return int(
        std::count_if(m_slots.begin(), m_slots.end(), [](const MonitorCardSlot *slot) { return slot->hasCard(); }));
}

void OverviewView::scheduleContent()
{
    if (m_contentScheduled)
        return;
    m_contentScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_contentScheduled = false;
        // Before the page's first frame only what that frame shows; what lies beyond follows in the turns after it.
        makeContent(m_pagePainted ? Reach::nearView : Reach::inView);
    });
}

void OverviewView::makeVisibleContent()
{
    m_contentScheduled = false;
    makeContent(Reach::nearView);
}

// A place due to be made: how to make its widgets (and, for a card, how to make them without showing them yet).
struct OverviewView::DuePlace {
    QWidget *place = nullptr;
    std::function<void()> make;
    std::function<void()> prepare;
};

bool OverviewView::visitPlaces(Reach reach, std::vector<DuePlace> &due, QWidget *&anchor, int &anchorY)
{
    // The attention list shows in both layouts; below it are either the card places or the matrix rows.
    std::vector<AttentionRowSlot *> rowPlaces;
    if (!m_attention->isHidden())
        rowPlaces = m_attention->laidPlaces();
    const bool monitoring = !m_monitoring->isHidden();
    std::vector<MonitorCardSlot *> cards;
    std::vector<MatrixRowSlot *> matrixRows;
    if (monitoring && m_viewMode == MonitoringViewMode::cards)
        cards = laidCardSlots();
    else if (monitoring && m_matrix)
        matrixRows = m_matrix->rowPlaces();
    const int top = m_scroll->verticalScrollBar()->value();
    const int height = m_scroll->viewport()->height();
    const int ahead = reach == Reach::inView ? 0 : int(height * kLookAhead);
    const int keep = int(height * kKeepBeyond);
    anchor = nullptr;
    anchorY = 0;
    const auto yOf = [this](QWidget *place) { return place->mapTo(m_page, QPoint(0, 0)).y(); };
    // Places in page order. Those near the view are due; those far from it give their widgets back (what is given
    // back above the first visible place keeps its height, so nothing in view moves). Only the places within reach
    // are looked at where they are, found by halving (a list's places are stacked in order), so a step costs what is
    // near the view and not what the list holds.
    const auto visitList = [&](const auto &places, const auto &make, const auto &prepare) {
        const auto first = std::partition_point(
            places.begin(), places.end(), [&](QWidget *place) { return yOf(place) + place->height() < top - keep; });
        const auto last = std::partition_point(
            first, places.end(), [&](QWidget *place) { return yOf(place) <= top + height + keep; });
        for (auto it = places.begin(); it != places.end(); ++it) {
            auto *place = *it;
            if (it < first || it >= last) {
                if (place->hasContent() && place->canRelease())
                    place->releaseContent(&m_putAside);
                continue;
            }
            const int y = yOf(place);
            const int bottom = y + place->height();
            if (!anchor && bottom > top) {
                anchor = place;
                anchorY = y;
            }
            // In view: any part of it shows; near: within the look-ahead beyond that.
            const bool near = reach == Reach::inView ? bottom > top && y < top + height
                                                     : bottom >= top - ahead && y <= top + height + ahead;
            if (near && !place->hasContent())
                due.push_back({ place, [place, make] { make(place); }, [place, prepare] { prepare(place); } });
        }
    };
    const auto nothing = [](auto *) {};
    visitList(
        rowPlaces, [](AttentionRowSlot *place) { place->makeRow(); }, nothing);
    visitList(
        cards, [](MonitorCardSlot *place) { place->makeCard(); },
        [](MonitorCardSlot *place) { place->prepareContent(); });
    visitList(
        matrixRows, [](MatrixRowSlot *place) { place->makeContent(); }, nothing);
    // Places held back within reach are laid out now; the next round looks at them.
    const bool laid = layOutHeldBackAbove(top + height + ahead);
    return !due.empty() || laid;
}

void OverviewView::keepAnchor(QWidget *anchor, int anchorY, int top)
{
    // What is made above the first visible place changes its height; keep what the user looks at where it was.
    if (!anchor || top <= 0)
        return;
    const int moved = anchor->mapTo(m_page, QPoint(0, 0)).y() - anchorY;
    if (moved != 0) {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        bar->setValue(bar->value() + moved);
    }
}

void OverviewView::makeContent(Reach reach)
{
    if (m_makingContent || !isVisible())
        return;
    m_makingContent = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    for (int round = 0; round < kMaxRounds; ++round) {
        settleLayouts();
        const int top = bar->value();
        std::vector<DuePlace> due;
        QWidget *anchor = nullptr;
        int anchorY = 0;
        if (!visitPlaces(reach, due, anchor, anchorY))
            break;
        for (const DuePlace &place : due)
            place.make();
        settleLayouts();
        keepAnchor(anchor, anchorY, top);
    }
    m_makingContent = false;
    if (!m_putAside.empty() || (m_pagePainted && holdsPlacesBack()))
        scheduleIdleWork();
}

void OverviewView::scheduleIdleWork()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, [this] { doIdleWork(); });
}

void OverviewView::doIdleWork()
{
    m_idleScheduled = false;
    if (m_makingContent || !isVisible())
        return;
    // One piece of work per turn of the event loop, so input keeps its turn: a card's widgets are made in one turn
    // and shown in the next; a row is made whole.
    m_makingContent = true;
    settleLayouts();
    const int top = m_scroll->verticalScrollBar()->value();
    std::vector<DuePlace> due;
    QWidget *anchor = nullptr;
    int anchorY = 0;
    bool more = visitPlaces(Reach::nearView, due, anchor, anchorY);
    // What is due first; then the places held back are laid out, a few per turn; widgets given back go when nothing
    // else is to be done, one set per turn.
    if (!more && m_pagePainted && layOutHeldBack(kHeldBackPerTurn)) {
        more = true;
    } else if (!more) {
        while (!m_putAside.empty() && !m_putAside.back())
            m_putAside.pop_back();
        if (!m_putAside.empty()) {
            m_putAside.back()->deleteLater();
            m_putAside.pop_back();
        }
    }
    if (!due.empty()) {
        const DuePlace &next = due.front();
        const auto *card = qobject_cast<MonitorCardSlot *>(next.place);
        if (card && !card->hasPreparedContent()) {
            next.prepare();
        } else {
            next.make();
            settleLayouts();
            keepAnchor(anchor, anchorY, top);
        }
    }
    m_makingContent = false;
    if (more || !m_putAside.empty())
        scheduleIdleWork();
}

bool OverviewView::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab walk every card: places still held back are laid out before the focus moves.
    layOutHeldBack(std::numeric_limits<int>::max());
    return QWidget::focusNextPrevChild(next);
}

void OverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown before it was given any input: the overview of no accounts.
    if (!m_sectionsMade)
        updateSections();
    // Shown again by the host (not by the window coming back from being minimised): the choices start over.
    if (!event->spontaneous() && m_wasHidden)
        resetViewState();
    m_wasHidden = false;
    scheduleContent();
}

void OverviewView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_wasHidden = true;
    // Nothing is made while hidden, so what was given back need not wait for a turn.
    for (const QPointer<QWidget> &widget : std::exchange(m_putAside, {})) {
        if (widget)
            widget->deleteLater();
    }
}

void OverviewView::keyPressEvent(QKeyEvent *event)
{
    // The scroll area pages and steps by itself but leaves the two ends to its owner.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (event->key() == Qt::Key_Home) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    }
    if (event->key() == Qt::Key_End) {
        // Rows and cards made at the end can be taller than the places kept for them, which moves the end further down.
        for (int round = 0; round < kMaxRounds; ++round) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            makeVisibleContent();
            if (bar->value() == bar->maximum())
                break;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OverviewView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        scheduleContent();
    // The places held back and the rows and cards just beyond the view wait for the page's first frame.
    if (watched == m_page && event->type() == QEvent::Paint && !m_pagePainted) {
        m_pagePainted = true;
        scheduleIdleWork();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tallyvane
