#include "ui/monitoring/OverviewView.h"

#include "store/ProviderAccount.h"
#include "ui/components/AppBrandMark.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/components/FocusScroll.h"
#include "ui/components/LazyScheduler.h"
#include "ui/monitoring/AttentionSection.h"
#include "ui/monitoring/MatrixRowSlot.h"
#include "ui/monitoring/MonitorCardList.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/MonitoringHeader.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/SampleNotice.h"
#include "ui/monitoring/SubscriptionMatrix.h"
#include "ui/monitoring/SummaryTile.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>

#include <limits>

namespace tallyvane {

namespace {

constexpr int kHeaderSpacing = 14;
constexpr int kTitleSpacing = 6;
constexpr int kTileSpacing = 12;
// Rows and cards made at the end can be taller than the places kept for them, which moves the end further down; this
// bounds the tries to reach it.
constexpr int kMaxEndRounds = 8;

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
    , m_cards(new MonitorCardList(m_monitoringHeader->sortPicker(), { [this](const QUuid &id) {
        if (m_callbacks.onSelect)
            m_callbacks.onSelect(id);
    } }))
{
    setObjectName(QStringLiteral("overview"));
    auto *outer = MonitoringParts::column(this, 0);
    outer->addWidget(m_scroll);
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own, where the focus would show nothing and have no name: Tab goes from control to control
    // and the area scrolls each one into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    FocusScroll::follow(m_scroll);
    QPalette background = m_scroll->palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    m_scroll->setPalette(background);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(background);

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
    // Nothing the page and the holders of the cards draw depends on their size, so a card made below the view that
    // makes them taller has only what it pushes down drawn again, not all that is in view.
    for (QWidget *grows : { m_page, column, m_monitoring, static_cast<QWidget *>(m_cards) })
        grows->setAttribute(Qt::WA_StaticContents);
    m_scheduler = new LazyScheduler(m_scroll, { m_attention, m_cards }, this);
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
        m_cards->setAccounts(sorted, m_input.now);
        if (m_matrix) {
            for (MatrixRowSlot *row : m_matrix->rowPlaces())
                row->releaseContent();
        }
    } else {
        updateMatrix(sorted);
        m_cards->releaseCards();
    }
    m_scheduler->schedule();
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
        m_scheduler->setLists({ m_attention, m_cards, m_matrix });
    } else {
        m_matrix->setInput(input);
    }
    if (!m_matrix->rowPlaces().empty())
        setTabOrder(m_monitoringHeader->sortPicker(), m_matrix->rowPlaces().front());
}

std::vector<MonitorCardSlot *> OverviewView::cardSlots()
{
    m_attention->places();
    return m_cards->cardSlots();
}

bool OverviewView::holdsPlacesBack() const
{
    return m_scheduler->holdsPlacesBack();
}

int OverviewView::madeCardCount() const
{
    return m_cards->madeCardCount();
}

void OverviewView::makeVisibleContent()
{
    m_scheduler->makeNearView();
}

bool OverviewView::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab walk every card: places still held back are laid out before the focus moves.
    m_scheduler->layOutHeldBack(std::numeric_limits<int>::max());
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
    m_scheduler->schedule();
}

void OverviewView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_wasHidden = true;
    // Nothing is made while hidden, so what was given back need not wait for a turn.
    m_scheduler->pageHidden();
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
        for (int round = 0; round < kMaxEndRounds; ++round) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            makeVisibleContent();
            if (bar->value() == bar->maximum())
                break;
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tallyvane
