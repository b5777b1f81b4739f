#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "ui/components/ContentButton.h"
#include "ui/components/EmptyStateCard.h"
#include "ui/monitoring/AttentionRowSlot.h"
#include "ui/monitoring/AttentionRowView.h"
#include "ui/monitoring/AttentionSection.h"
#include "ui/monitoring/MonitorCardSlot.h"
#include "ui/monitoring/MonitoringHeader.h"
#include "ui/monitoring/OverviewView.h"
#include "ui/monitoring/SampleNotice.h"
#include "ui/monitoring/SubscriptionMatrix.h"
#include "ui/monitoring/SubscriptionMonitorCard.h"
#include "ui/monitoring/SummaryTile.h"
#include "ui/shell/ContentView.h"
#include "ui/theme/ElidedNote.h"
#include "ui/theme/Palette.h"

#include "store/AccountStore.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace tallyvane {
namespace {

using test::MonitoredAccount;
using test::usageSnapshot;
using test::usageWindow;

const Instant kNow = test::monitoringNow();

struct Recorder {
    int adds = 0;
    int clears = 0;
    std::vector<QUuid> selected;

    OverviewView::Callbacks callbacks()
    {
        return { [this] { ++adds; }, [this](const QUuid &id) { selected.push_back(id); }, [this] { ++clears; } };
    }
};

AccountList manyAccounts(int count)
{
    AccountList accounts;
    for (int index = 0; index < count; ++index)
        accounts.push_back(MonitoredAccount(QStringLiteral("Account %1").arg(index)).usage(index % 60).build());
    return accounts;
}

// Accounts that all need attention, each with a status line of its own.
AccountList staleAccounts(int count)
{
    AccountList accounts;
    for (int index = 0; index < count; ++index) {
        accounts.push_back(MonitoredAccount(QStringLiteral("Stale %1").arg(index))
                               .usage(index % 100)
                               .status(SyncStatus::stale, QStringLiteral("Last refreshed %1 days ago").arg(index + 1))
                               .build());
    }
    return accounts;
}

// What the attention list shows: each place's name and description, and for a made row what its labels say.
struct ListedRow {
    QString name;
    QString status;
    QString description;
    bool operator==(const ListedRow &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ListedRow &row)
{
    return out << row.name.toStdString() << " | " << row.status.toStdString() << " | " << row.description.toStdString();
}

ListedRow listed(const AttentionRowSlot *place)
{
    EXPECT_TRUE(place->hasRow());
    if (!place->hasRow())
        return {};
    const AttentionRowView *row = place->row();
    // The place speaks for the row, once: the row adds no name of its own and its labels are not read again.
    EXPECT_TRUE(row->accessibleName().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<AttentionRowSlot *>(place))->childCount(), 0);
    return { test::labelText(row, QStringLiteral("displayName")), test::labelText(row, QStringLiteral("statusLine")),
        place->accessibleDescription() };
}

ListedRow expected(const OverviewRules::AttentionRow &row)
{
    return { row.displayName, row.statusLine, row.statusLine + QStringLiteral("\nUsage pulse: ") + title(row.pulse) };
}

// Shows the overview in a window of the given size and lets it make the rows and cards in view.
void showAt(OverviewView &view, QSize size)
{
    view.resize(size);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.makeVisibleContent();
}

TEST(OverviewView, EmptyViewOffersToAddAnAccount)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    view.setInput({ QStringLiteral("Overview"), {}, kNow });
    EXPECT_EQ(test::labelText(&view, QStringLiteral("title")), QStringLiteral("Overview"));
    EXPECT_TRUE(test::shown(&view, QStringLiteral("emptyState")));
    EXPECT_FALSE(test::shown(&view, QStringLiteral("sampleNotice")));
    EXPECT_FALSE(test::shown(&view, QStringLiteral("attentionSection")));
    EXPECT_FALSE(test::shown(&view, QStringLiteral("monitoring")));
    auto *card = test::child<EmptyStateCard>(&view, QStringLiteral("emptyState"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->input().title, QStringLiteral("No accounts in this view"));
    auto *add = card->findChild<QPushButton *>();
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_EQ(recorder.adds, 1);
    const auto *tile = test::child<SummaryTile>(&view, QStringLiteral("tile0"));
    EXPECT_EQ(tile->input().value, QStringLiteral("0"));
    EXPECT_EQ(tile->input().detail, QStringLiteral("independent connections"));
}

// The sections follow the first input; a view shown before any input shows the overview of no accounts.
TEST(OverviewView, ShownWithoutAnyInputItShowsTheEmptyOverview)
{
    OverviewView view({});
    showAt(view, QSize(900, 700));
    EXPECT_TRUE(test::shown(&view, QStringLiteral("emptyState")));
    EXPECT_FALSE(test::shown(&view, QStringLiteral("monitoring")));
    EXPECT_EQ(test::child<SummaryTile>(&view, QStringLiteral("tile0"))->input().value, QStringLiteral("0"));
}

// Counts the font changes a widget goes through.
class FontChanges : public QObject {
public:
    explicit FontChanges(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::FontChange;
        return false;
    }
};

// A tile fits its figure to the width it shows at, not to a passing width a layout gave it while hidden (a page
// settles at its narrowest before the window shows); a narrow width that stays is fitted once the tile shows.
TEST(SummaryTile, FitsItsFigureToTheWidthItShowsAtNotToAPassingOne)
{
    QWidget host;
    host.resize(300, 200);
    auto *tile = new SummaryTile(
        { QStringLiteral("Overdue reset"), QStringLiteral("Reset due"), QStringLiteral("Jul 13"), {}, {} }, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto *value = test::child(tile, QStringLiteral("value"));
    ASSERT_NE(value, nullptr);
    const int fullSize = value->font().pixelSize();

    tile->hide();
    tile->setGeometry(0, 0, SummaryTile::kMinimumWidth, 120);
    const FontChanges changes(value);
    tile->show();
    tile->setGeometry(0, 0, SummaryTile::kWidth, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count, 0) << "no fit to the passing narrow width";
    EXPECT_EQ(value->font().pixelSize(), fullSize);

    tile->hide();
    tile->setGeometry(0, 0, SummaryTile::kMinimumWidth, 120);
    tile->show();
    QCoreApplication::processEvents();
    EXPECT_LT(value->font().pixelSize(), fullSize) << "fitted to the narrow width it stays at";
}

TEST(OverviewView, TileDetailsReadInFullOnOneRowOfEqualTiles)
{
    // The overview's share of a 980 px window beside a sidebar at its usual width.
    const QSize size(980 - ContentView::kSidebarIdealWidth, 800);
    const AccountList cases[] = {
        {},
        { MonitoredAccount(QStringLiteral("Work")).usage(10, kNow + 3 * test::kHour).build(),
            MonitoredAccount(QStringLiteral("Sample")).sample().build() },
    };
    for (const AccountList &accounts : cases) {
        OverviewView view({});
        view.setInput({ QStringLiteral("Overview"), accounts, kNow });
        showAt(view, size);
        const auto *first = test::child<SummaryTile>(&view, QStringLiteral("tile0"));
        ASSERT_NE(first, nullptr);
        int wrapped = 0;
        for (int index = 0; index < 5; ++index) {
            const auto *tile = test::child<SummaryTile>(&view, QStringLiteral("tile%1").arg(index));
            const auto *detail = test::child<ElidedNote>(tile, QStringLiteral("detail"));
            ASSERT_NE(detail, nullptr);
            const QStringList lines = detail->visibleLines();
            EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), tile->input().detail.simplified()) << index;
            EXPECT_GE(detail->height(), int(lines.size()) * detail->fontMetrics().lineSpacing()) << index;
            wrapped += lines.size() > 1;
            EXPECT_EQ(tile->y(), first->y()) << index;
            EXPECT_EQ(tile->height(), first->height()) << index;
            if (index > 0) {
                const auto *previous = test::child<SummaryTile>(&view, QStringLiteral("tile%1").arg(index - 1));
                EXPECT_GT(tile->x(), previous->x() + previous->width()) << index;
            }
            EXPECT_LE(tile->mapTo(view.scrollArea()->viewport(), QPoint(tile->width(), 0)).x(),
                view.scrollArea()->viewport()->width() - OverviewView::kPadding)
                << index;
        }
        EXPECT_LE(view.scrollArea()->widget()->width(), view.scrollArea()->viewport()->width())
            << "nothing of the page is cut off at the side";
        EXPECT_GE(wrapped, 1) << "the longer details need a second line at this width";
    }
}

TEST(OverviewView, HomeAndEndReachTheTopAndTheRealEndOfTheCardsAndAFarCardOpensItsAccount)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
    showAt(view, QSize(1200, 800));
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QTest::keyClick(view.scrollArea(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    ASSERT_EQ(places.size(), 200U);
    ASSERT_TRUE(places.back()->hasCard());
    EXPECT_LT(view.madeCardCount(), 10) << "only the cards near the end are made";

    QWidget *header = places.back()->card()->findChild<QWidget *>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, 4));
    EXPECT_EQ(recorder.selected, (std::vector<QUuid> { places.back()->accountID() }));

    QTest::keyClick(view.scrollArea(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(places.front()->hasCard());
    EXPECT_FALSE(places.back()->hasCard()) << "the cards at the end are given back";
}

TEST(OverviewView, SampleNoticeAsksTheHostToClear)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    const AccountList accounts = { MonitoredAccount(QStringLiteral("Real")).usage(10).build(),
        MonitoredAccount(QStringLiteral("Sample")).sample().build() };
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    ASSERT_TRUE(test::shown(&view, QStringLiteral("sampleNotice")));
    test::child<QPushButton>(&view, QStringLiteral("clearSampleData"))->click();
    EXPECT_EQ(recorder.clears, 1);
    EXPECT_TRUE(test::shown(&view, QStringLiteral("sampleNotice"))) << "the notice changes nothing by itself";
    view.setInput({ QStringLiteral("Overview"), { accounts[0] }, kNow });
    EXPECT_FALSE(test::shown(&view, QStringLiteral("sampleNotice")));
}

TEST(OverviewView, GroupsByProviderWhateverTheSort)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    view.setInput({ QStringLiteral("Overview"),
        { MonitoredAccount(QStringLiteral("Grok"), AIProvider::xAI).usage(95).build(),
            MonitoredAccount(QStringLiteral("Work")).usage(10).build(),
            MonitoredAccount(QStringLiteral("Team")).usage(10).build() },
        kNow });
    for (MonitoringSort sort : allCases<MonitoringSort>()) {
        view.setSortMode(sort);
        std::vector<QString> groups;
        for (const QWidget *group : view.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^group_")))) {
            if (group->isVisibleTo(&view))
                groups.push_back(group->objectName() + QStringLiteral(" ")
                    + group->findChild<QLabel *>(QStringLiteral("groupCount"))->text());
        }
        EXPECT_EQ(groups,
            (std::vector<QString> {
                QStringLiteral("group_openai 2 subscriptions"), QStringLiteral("group_xai 1 subscription") }));
    }
    view.setSortMode(MonitoringSort::name);
    std::vector<QString> order;
    for (const MonitorCardSlot *slot : view.cardSlots())
        order.push_back(slot->accessibleName().section(QStringLiteral(", "), 0, 0));
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("Team"), QStringLiteral("Work"), QStringLiteral("Grok") }));
}

// The places of the accounts in the layout `mode`, in screen order.
std::vector<ContentButton *> accountPlaces(OverviewView &view, MonitoringViewMode mode)
{
    std::vector<ContentButton *> places;
    if (mode == MonitoringViewMode::cards) {
        const std::vector<MonitorCardSlot *> cards = view.cardSlots();
        places.assign(cards.begin(), cards.end());
    } else {
        for (int index = 0; index < view.matrix()->rowCount(); ++index)
            places.push_back(view.matrix()->rowButton(index));
    }
    return places;
}

TEST(OverviewView, CardsAndMatrixRowsExistOnlyNearTheViewAndKeepTheirPlaces)
{
    for (MonitoringViewMode mode : allCases<MonitoringViewMode>()) {
        SCOPED_TRACE(static_cast<int>(mode));
        OverviewView view({});
        view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
        view.setViewMode(mode);
        const bool cards = mode == MonitoringViewMode::cards;
        // The places of the shown layout, and which of them have their widgets.
        const auto places = [&view, mode] { return accountPlaces(view, mode); };
        const auto made = [&places] {
            std::vector<bool> result;
            for (const ContentButton *place : places())
                result.push_back(place->content() != nullptr);
            return result;
        };
        const auto madeCount = [&made] {
            const std::vector<bool> flags = made();
            return int(std::count(flags.begin(), flags.end(), true));
        };
        EXPECT_EQ(madeCount(), 0) << "nothing is made before the screen is shown";
        showAt(view, QSize(1200, 800));
        ASSERT_EQ(places().size(), 200U);
        const int first = madeCount();
        EXPECT_GE(first, 1);
        EXPECT_LE(first, cards ? 8 : 40);
        EXPECT_TRUE(made().front());
        const int firstHeight = places().front()->height();

        // Down to the end by steps, as a wheel goes: every place passed is made on the way and given back behind.
        QScrollBar *bar = view.scrollArea()->verticalScrollBar();
        std::vector<bool> seen(200, false);
        // What exists is bounded by the view (what is kept beyond it on either side is a view's height), not by how
        // far it scrolled.
        const int viewHeight = view.scrollArea()->viewport()->height();
        for (int step = 0; step < 5000 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + 150);
            int madeHeight = 0;
            int tallest = 0;
            const std::vector<ContentButton *> current = places();
            for (size_t index = 0; index < current.size(); ++index) {
                if (current[index]->content()) {
                    seen[index] = true;
                    madeHeight += current[index]->height();
                    tallest = std::max(tallest, current[index]->height());
                }
            }
            ASSERT_LE(madeHeight, 3 * viewHeight + 2 * tallest) << step;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);
        EXPECT_TRUE(made().back());
        EXPECT_FALSE(made().front());
        EXPECT_EQ(places().front()->height(), firstHeight) << "a place keeps its height after its widgets go";
        const std::vector<ContentButton *> atEnd = places();
        for (size_t index = 1; index < atEnd.size(); ++index)
            EXPECT_GE(atEnd[index]->y(), atEnd[index - 1]->y() + atEnd[index - 1]->height()) << index;

        bar->setValue(0);
        EXPECT_TRUE(made().front());
        EXPECT_FALSE(made().back());
    }
}

// A step of the wheel waits only for what comes into view; the cards just beyond it are made in the turns of the
// event loop that follow, a card's widgets in one turn and shown in the next.
TEST(OverviewView, AScrollMakesWhatComesIntoViewAtOnceAndTheRestInTheFollowingTurns)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(60), kNow });
    showAt(view, QSize(1200, 800));
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QWidget *page = view.scrollArea()->widget();
    const int viewHeight = view.scrollArea()->viewport()->height();
    // A card far down, not yet made, brought to the top of the view.
    MonitorCardSlot *target = places[30];
    ASSERT_FALSE(target->hasCard());
    bar->setValue(target->mapTo(page, QPoint(0, 0)).y());
    ASSERT_TRUE(target->hasCard()) << "what comes into view is made at once";
    // The first card below the view, within the look-ahead.
    const auto firstBelow = std::find_if(places.begin(), places.end(),
        [&](MonitorCardSlot *place) { return place->mapTo(page, QPoint(0, 0)).y() >= bar->value() + viewHeight; });
    ASSERT_NE(firstBelow, places.end());
    MonitorCardSlot *below = *firstBelow;
    EXPECT_FALSE(below->hasCard());
    EXPECT_FALSE(below->hasPreparedContent());
    // Turns of the event loop: the card is made, then shown.
    bool prepared = false;
    for (int turn = 0; turn < 20 && !below->hasCard(); ++turn) {
        QCoreApplication::processEvents();
        prepared = prepared || below->hasPreparedContent();
    }
    EXPECT_TRUE(prepared) << "its widgets were made in a turn before they were shown";
    EXPECT_TRUE(below->hasCard());
    EXPECT_FALSE(below->hasPreparedContent());
}

// What happens to the part of the page in view: the area of it painted again, and the moves and resizes of the places
// in it.
class InViewChanges : public QObject {
public:
    InViewChanges(QWidget *page, QRect view, const std::vector<MonitorCardSlot *> &places)
        : m_page(page)
        , m_view(view)
    {
        page->installEventFilter(this);
        for (MonitorCardSlot *place : places) {
            if (QRect(place->mapTo(page, QPoint(0, 0)), place->size()).intersects(view))
                place->installEventFilter(this);
        }
    }

    qint64 paintedArea = 0;
    int placeChanges = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Where it was painted on the page.
            const QPoint offset = static_cast<QWidget *>(watched)->mapTo(m_page, QPoint(0, 0));
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region().translated(offset) & m_view)
                paintedArea += qint64(rect.width()) * rect.height();
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched != m_page) {
            ++placeChanges;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_page;
    QRect m_view;
};

// A card made below the view grows its place from the estimate to its own height. The places in view neither move nor
// change size on the way (the list holding them gets its new height before it lays them out), and the page under
// them is not painted again: only what the grown card pushes down, out of view, changes.
TEST(OverviewView, ACardMadeBelowTheViewLeavesWhatIsInViewAsItWas)
{
    // Cards of two heights in turn, so no place's estimate is its card's height.
    AccountList accounts;
    for (int index = 0; index < 60; ++index) {
        MonitoredAccount account(QStringLiteral("Account %1").arg(index));
        if (index % 2 == 0) {
            account.usage(index);
        } else {
            account.snapshot(usageSnapshot(
                { usageWindow(QStringLiteral("Messages"), UsageHorizon::shortTerm, index, 100, UsageUnit::messages),
                    usageWindow(QStringLiteral("Weekly"), UsageHorizon::weekly, index, 1000, UsageUnit::messages),
                    usageWindow(QStringLiteral("Tokens"), UsageHorizon::billing, index, 5000, UsageUnit::tokens) }));
        }
        accounts.push_back(account.build());
    }
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    showAt(view, QSize(1200, 800));
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    QWidget *page = view.scrollArea()->widget();
    const int viewHeight = view.scrollArea()->viewport()->height();
    // The first card not made yet, placed just beyond what is made ahead of the view, and the turns that make and draw
    // what is within reach run. A step of the wheel then brings the card within reach.
    const auto below
        = std::find_if(places.begin(), places.end(), [](MonitorCardSlot *place) { return !place->hasCard(); });
    ASSERT_NE(below, places.end());
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    const int step = 20;
    // Until nothing moves it: the cards made above it change its place.
    for (int round = 0; round < 5; ++round) {
        bar->setValue((*below)->mapTo(page, QPoint(0, 0)).y() - viewHeight - viewHeight / 2 - step / 2);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }
    ASSERT_FALSE((*below)->hasCard());
    ASSERT_EQ((*below)->mapTo(page, QPoint(0, 0)).y(), bar->value() + viewHeight + viewHeight / 2 + step / 2);
    bar->setValue(bar->value() + step);
    const QRect shown(0, bar->value(), page->width(), viewHeight);
    const int estimate = (*below)->height();
    InViewChanges changes(page, shown, places);
    for (int turn = 0; turn < 40 && !(*below)->hasCard(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE((*below)->hasCard());
    QCoreApplication::processEvents();
    ASSERT_NE((*below)->height(), estimate) << "the card's place grew or shrank to the card";
    EXPECT_EQ(changes.placeChanges, 0);
    EXPECT_LT(changes.paintedArea, qint64(shown.width()) * shown.height() / 10);
}

// A card copies what it draws: once it is released far from the view, its account lets go of the trends and the whole
// snapshot read for it, and reads them from the store again when next asked.
TEST(OverviewView, ACardReleasedFarFromTheViewLetsItsAccountReadItsTrendsAndSnapshotFromTheStoreAgain)
{
    const auto snapshotOn = [](Instant day, double value) {
        UsageSnapshot result
            = usageSnapshot({ usageWindow(QStringLiteral("rate"), UsageHorizon::shortTerm, value, 100) });
        result.capturedAt = day;
        result.history = { { day, value, UsageUnit::messages, {}, {} } };
        return result;
    };
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("accounts.store"));
    {
        const auto store = AccountStore::open(path);
        ASSERT_TRUE(store);
        for (int index = 0; index < 40; ++index) {
            const auto account = MonitoredAccount(QStringLiteral("Account %1").arg(index)).build();
            for (int day = 3; day >= 1; --day)
                ASSERT_TRUE(account->adoptSnapshot(snapshotOn(kNow - day * test::kDay, index + day), kNow - 60));
            store->insert(account);
        }
        ASSERT_TRUE(store->save());
    }
    const auto store = AccountStore::open(path);
    ASSERT_TRUE(store);
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), store->accounts(), kNow });
    showAt(view, QSize(1200, 800));
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    ASSERT_EQ(places.size(), 40U);
    MonitorCardSlot *first = places.front();
    ASSERT_TRUE(first->hasCard());
    const std::vector<UsagePoint> drawn = first->card()->input().trend;
    ASSERT_EQ(drawn.size(), 3U);
    const auto account = store->account(first->accountID());
    EXPECT_EQ(account->trendHistory(), drawn);

    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    for (int step = 0; step < 1000 && bar->value() < bar->maximum(); ++step)
        bar->setValue(bar->value() + 300);
    ASSERT_FALSE(first->hasCard());
    MonitorCardSlot *last = places.back();
    ASSERT_TRUE(last->hasCard());
    const auto held = store->account(last->accountID());
    const std::vector<UsagePoint> heldTrend = last->card()->input().trend;

    // The file changes behind this store's back (another store records a snapshot for both accounts).
    std::vector<UsagePoint> recorded;
    std::optional<UsageSnapshot> recordedSnapshot;
    {
        const auto other = AccountStore::open(path);
        ASSERT_TRUE(other);
        for (const auto &id : { account->id(), held->id() })
            ASSERT_TRUE(other->account(id)->adoptSnapshot(snapshotOn(kNow - 600, 99), kNow));
        ASSERT_TRUE(other->save());
        recorded = other->account(account->id())->trendHistory();
        recordedSnapshot = other->account(account->id())->snapshot();
    }
    ASSERT_NE(recorded, drawn);
    EXPECT_EQ(account->trendHistory(), recorded) << "let go, so read from the file again";
    EXPECT_EQ(account->snapshot(), recordedSnapshot);
    EXPECT_EQ(held->trendHistory(), heldTrend) << "a card near the view keeps what its account read for it";
}

// A card's place prepares its card a part per call, and counts it prepared only once it is whole; a card shown before
// then is finished first.
TEST(MonitorCardSlot, PreparesItsCardAPartPerCallAndShowsItOnlyWhole)
{
    const std::shared_ptr<ProviderAccount> account = manyAccounts(2).back();
    MonitorCardSlot slot;
    slot.setAccount(account, kNow);
    slot.prepareContent();
    EXPECT_FALSE(slot.hasPreparedContent()) << "the header alone";
    int calls = 1;
    while (!slot.hasPreparedContent() && calls < 10) {
        slot.prepareContent();
        ++calls;
    }
    EXPECT_EQ(calls, 3) << "the header, the panels, the rest";
    EXPECT_FALSE(slot.hasCard());

    MonitorCardSlot early;
    early.setAccount(account, kNow);
    early.prepareContent();
    early.makeCard();
    ASSERT_TRUE(early.hasCard());
    EXPECT_FALSE(early.card()->hasPartsLeft());
    EXPECT_NE(early.card()->findChild<QWidget *>(QStringLiteral("footer")), nullptr);
    EXPECT_FALSE(early.hasPreparedContent());
}

TEST(OverviewView, AFreshViewLaysOutOnlyThePlacesNearTheViewAndTheRestInTheTurnsAfterItsFirstFrame)
{
    OverviewView view({});
    const AccountList accounts = staleAccounts(300);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    view.resize(1200, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.makeVisibleContent();
    AttentionSection *section = view.attentionSection();
    const std::vector<OverviewRules::AttentionRow> rows = OverviewRules::attentionRows(accounts, kNow);
    ASSERT_EQ(section->rowCount(), 300);
    const size_t first = section->laidPlaces().size();
    EXPECT_GE(first, 1U);
    EXPECT_LE(first, 30U) << "only the places in or near the view are laid out before the first frame";
    EXPECT_TRUE(view.holdsPlacesBack());
    QWidget *page = view.scrollArea()->widget();
    const int pageHeight = page->height();
    EXPECT_GT(pageHeight, 300 * AttentionRowSlot::estimatedHeight()) << "the page is as tall as all its places";
    QWidget *topPlace = section->laidPlaces().front();
    const int topY = topPlace->mapTo(page, QPoint(0, 0)).y();

    // The rest are laid out in later turns, a few at a time, in order, and nothing in view moves.
    int turns = 0;
    size_t laid = first;
    for (; turns < 500 && view.holdsPlacesBack(); ++turns) {
        QCoreApplication::processEvents();
        EXPECT_LE(section->laidPlaces().size(), laid + 50) << turns;
        laid = section->laidPlaces().size();
    }
    EXPECT_FALSE(view.holdsPlacesBack());
    EXPECT_GT(turns, 2);
    const std::vector<AttentionRowSlot *> &places = section->laidPlaces();
    ASSERT_EQ(places.size(), rows.size());
    for (size_t index = 0; index < places.size(); ++index)
        EXPECT_EQ(places[index]->accessibleName(), rows[index].displayName) << index;
    EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(topPlace->mapTo(page, QPoint(0, 0)).y(), topY);
    const std::vector<MonitorCardSlot *> cards = view.cardSlots();
    ASSERT_EQ(cards.size(), accounts.size());
    for (MonitorCardSlot *card : cards)
        EXPECT_TRUE(card->isVisibleTo(page));
    EXPECT_LE(std::abs(page->height() - pageHeight), pageHeight / 20)
        << "the held-back places stood in for about the height they take";
}

TEST(OverviewView, TabFromTheLastLaidOutCardReachesTheNextAccountWhilePlacesAreHeldBack)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
    view.resize(1200, 800);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.makeVisibleContent();
    ASSERT_TRUE(view.holdsPlacesBack());
    // The cards laid out so far, as Tab walks them.
    std::vector<MonitorCardSlot *> laid;
    for (MonitorCardSlot *slot : view.findChildren<MonitorCardSlot *>()) {
        if (!slot->isHidden())
            laid.push_back(slot);
    }
    std::sort(laid.begin(), laid.end(), [&view](MonitorCardSlot *a, MonitorCardSlot *b) {
        return a->mapTo(&view, QPoint(0, 0)).y() < b->mapTo(&view, QPoint(0, 0)).y();
    });
    ASSERT_FALSE(laid.empty());
    ASSERT_LT(laid.size(), 200U);
    laid.back()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), laid.back());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const std::vector<MonitorCardSlot *> all = view.cardSlots();
    ASSERT_EQ(all.size(), 200U);
    EXPECT_EQ(QApplication::focusWidget(), all[laid.size()]) << "the card after the last one laid out";
    // And back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), laid.back());
}

TEST(OverviewView, TheScrolledPageIsOpaqueSoAScrollMovesItsPixels)
{
    // Qt moves the pixels of a scrolled widget (and paints only the strip that comes into view) only when the widget
    // fills all of itself. The offscreen platform repaints anyway, so what is checked is the page filling itself, in
    // the window's colour, drawn exactly as the viewport under it would be.
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(3), kNow });
    showAt(view, QSize(1200, 800));
    QWidget *page = view.scrollArea()->widget();
    EXPECT_TRUE(page->autoFillBackground());
    const QBrush fill = page->palette().brush(page->backgroundRole());
    EXPECT_TRUE(fill.isOpaque());
    EXPECT_EQ(fill.color(), Palette::windowBackground());
    QImage drawn(page->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    page->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(drawn.pixelColor(2, 2), Palette::windowBackground());
    EXPECT_EQ(drawn.pixelColor(page->width() - 3, page->height() - 3), Palette::windowBackground());
}

TEST(OverviewView, AttentionRowsAreMadeAsTheyScrollIntoViewAndUnmadePlacesReadAsRows)
{
    for (MonitoringViewMode mode : allCases<MonitoringViewMode>()) {
        SCOPED_TRACE(static_cast<int>(mode));
        OverviewView view({});
        const AccountList accounts = staleAccounts(60);
        view.setInput({ QStringLiteral("Overview"), accounts, kNow });
        view.setViewMode(mode);
        showAt(view, QSize(1200, 600));
        const std::vector<OverviewRules::AttentionRow> rows = OverviewRules::attentionRows(accounts, kNow);
        const std::vector<AttentionRowSlot *> places = view.attentionSection()->places();
        ASSERT_EQ(rows.size(), 60U);
        ASSERT_EQ(places.size(), rows.size());
        EXPECT_EQ(view.attentionSection()->rowCount(), 60);

        // Only the places in or near the short view hold rows: the first few, in order.
        const int first = view.attentionSection()->madeRowCount();
        EXPECT_GE(first, 1);
        EXPECT_LE(first, 15);
        for (size_t index = 0; index < places.size(); ++index) {
            EXPECT_EQ(places[index]->hasRow(), int(index) < first) << index;
            // Made or not, a place reads to a screen reader as the row does, and nothing in the list takes focus.
            const ListedRow want = expected(rows[index]);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(places[index]);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->text(QAccessible::Name), want.name) << index;
            EXPECT_EQ(read->text(QAccessible::Description), want.description) << index;
            EXPECT_FALSE(read->state().focusable) << index;
            EXPECT_TRUE(read->actionInterface() == nullptr || read->actionInterface()->actionNames().isEmpty())
                << index;
            if (places[index]->hasRow()) {
                EXPECT_EQ(places[index]->row()->focusPolicy(), Qt::NoFocus) << index;
                EXPECT_EQ(places[index]->height(), AttentionRowSlot::estimatedHeight())
                    << "a one-line row is as tall as the place kept for it";
            }
        }

        // Paging down reaches the end of the list and makes every row passed on the way, the last one too; rows
        // far behind are given back.
        QScrollBar *bar = view.scrollArea()->verticalScrollBar();
        std::vector<bool> seen(places.size(), false);
        const auto look = [&] {
            for (size_t index = 0; index < places.size(); ++index) {
                if (places[index]->hasRow()) {
                    seen[index] = true;
                    EXPECT_EQ(listed(places[index]), expected(rows[index])) << index;
                }
            }
        };
        for (int page = 0; page < 20 && !places.back()->hasRow(); ++page) {
            const int before = bar->value();
            QTest::keyClick(view.scrollArea(), Qt::Key_PageDown);
            ASSERT_GT(bar->value(), before);
            look();
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 60);
        EXPECT_FALSE(places.front()->hasRow());
        EXPECT_LE(view.attentionSection()->madeRowCount(), 3 * first);
        for (size_t index = 1; index < places.size(); ++index)
            EXPECT_GT(places[index]->y(), places[index - 1]->y() + places[index - 1]->height()) << index;
    }
}

TEST(OverviewView, AttentionUpdatesTouchOnlyMadeRowsAndDropThePlacesOfRowsThatLeft)
{
    OverviewView view({});
    AccountList accounts = staleAccounts(60);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    showAt(view, QSize(1200, 600));
    AttentionSection *section = view.attentionSection();
    const int made = section->madeRowCount();
    ASSERT_GE(made, 1);
    ASSERT_LT(made, 50);
    const std::vector<AttentionRowSlot *> before = section->places();
    QPointer<AttentionRowView> firstRow = before[0]->row();

    accounts[0]->setSyncMessage(QStringLiteral("Refresh failed; existing snapshot was kept"));
    accounts[50]->setSyncMessage(QStringLiteral("Refresh failed; existing snapshot was kept"));
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    QCoreApplication::processEvents();
    EXPECT_EQ(section->places(), before) << "the same places, in the same order";
    EXPECT_EQ(section->madeRowCount(), made) << "an update makes no row";
    ASSERT_EQ(before[0]->row(), firstRow.data()) << "a made row is updated in place";
    EXPECT_EQ(test::labelText(firstRow, QStringLiteral("statusLine")),
        QStringLiteral("Refresh failed; existing snapshot was kept"));
    EXPECT_FALSE(before[50]->hasRow());
    EXPECT_EQ(before[50]->input().statusLine, QStringLiteral("Refresh failed; existing snapshot was kept"));
    EXPECT_TRUE(before[50]->accessibleDescription().startsWith(before[50]->input().statusLine));

    // The first and the last ten leave the list; their places go and the rest keep theirs, in order.
    std::vector<QPointer<AttentionRowSlot>> watched(before.begin(), before.end());
    const AccountList remaining(accounts.begin() + 1, accounts.end() - 10);
    view.setInput({ QStringLiteral("Overview"), remaining, kNow });
    QCoreApplication::processEvents();
    const std::vector<AttentionRowSlot *> after = section->places();
    ASSERT_EQ(after.size(), 49U);
    EXPECT_EQ(section->rowCount(), 49);
    EXPECT_TRUE(watched[0].isNull());
    EXPECT_TRUE(firstRow.isNull());
    for (size_t index = 50; index < watched.size(); ++index)
        EXPECT_TRUE(watched[index].isNull()) << index;
    for (size_t index = 0; index < after.size(); ++index) {
        EXPECT_EQ(after[index], watched[index + 1].data()) << index;
        EXPECT_EQ(after[index]->input().id, remaining[index]->id()) << index;
    }
}

TEST(OverviewView, ClickingACardSelectsItsAccount)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    const AccountList accounts = manyAccounts(3);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    showAt(view, QSize(1200, 1400));
    MonitorCardSlot *slot = view.cardSlots().at(1);
    ASSERT_TRUE(slot->hasCard());
    // The card's own header, where no control is: the click reaches the card's button.
    QWidget *header = slot->findChild<QWidget *>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, 4));
    ASSERT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(recorder.selected[0], slot->accountID());
    EXPECT_EQ(slot->accessibleDescription(), QStringLiteral("Open subscription details"));
}

TEST(OverviewView, UpdatingOneAccountRebuildsOnlyItsCard)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    const AccountList accounts = manyAccounts(4);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    showAt(view, QSize(1200, 2400));
    std::vector<QPointer<QWidget>> contents;
    std::vector<QPointer<SubscriptionMonitorCard>> cards;
    for (MonitorCardSlot *slot : view.cardSlots()) {
        ASSERT_TRUE(slot->hasCard());
        cards.emplace_back(slot->card());
        contents.emplace_back(slot->card()->findChild<QWidget *>(QStringLiteral("contents")));
    }
    const QUuid changed = accounts[2]->id();
    ASSERT_TRUE(accounts[2]->setSnapshot(
        usageSnapshot({ usageWindow(QStringLiteral("Messages"), UsageHorizon::shortTerm, 59.5, 100) })));
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    const auto slots_ = view.cardSlots();
    for (size_t index = 0; index < slots_.size(); ++index) {
        EXPECT_FALSE(cards[index].isNull()) << "no card is remade";
        const bool rebuilt = contents[index].isNull();
        EXPECT_EQ(rebuilt, slots_[index]->accountID() == changed) << index;
    }
}

TEST(OverviewView, ChoicesAndScrollSurviveUpdatesAndResetWhenShownAfresh)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    const AccountList accounts = manyAccounts(30);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    showAt(view, QSize(1200, 800));
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // The cards just beyond the view are made in the turns that follow (those above it keep what is in view where it
    // is, which moves the bar); the scroll is what it is once they are.
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow + 60 });
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled);

    auto *header = test::child<MonitoringHeader>(&view, QStringLiteral("monitoringHeader"));
    header->sortPicker()->setCurrentIndex(static_cast<int>(MonitoringSort::name));
    header->modeButton(MonitoringViewMode::matrix)->click();
    EXPECT_EQ(view.sortMode(), MonitoringSort::name);
    EXPECT_EQ(view.viewMode(), MonitoringViewMode::matrix);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow + 120 });
    EXPECT_EQ(view.sortMode(), MonitoringSort::name);
    EXPECT_EQ(view.viewMode(), MonitoringViewMode::matrix);
    ASSERT_NE(view.matrix(), nullptr);
    // The matrix gets the same accounts in the same sorted order.
    const AccountList sorted = OverviewRules::sortedAccounts(accounts, MonitoringSort::name, kNow + 120);
    ASSERT_EQ(view.matrix()->input().rows.size(), sorted.size());
    for (size_t index = 0; index < sorted.size(); ++index)
        EXPECT_EQ(view.matrix()->input().rows[index].id, sorted[index]->id());

    view.hide();
    view.show();
    EXPECT_EQ(view.sortMode(), MonitoringSort::attention);
    EXPECT_EQ(view.viewMode(), MonitoringViewMode::cards);
    EXPECT_EQ(header->sortPicker()->currentIndex(), 0);
    EXPECT_TRUE(header->modeButton(MonitoringViewMode::cards)->isChecked());
}

TEST(OverviewView, MatrixRowClickSelectsAndPickersHaveNames)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    const AccountList accounts = manyAccounts(3);
    view.setInput({ QStringLiteral("Overview"), accounts, kNow });
    view.setViewMode(MonitoringViewMode::matrix);
    showAt(view, QSize(1200, 1000));
    ContentButton *row = view.matrix()->rowButton(0);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    ASSERT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(recorder.selected[0], view.matrix()->input().rows[0].id);
    EXPECT_EQ(
        test::child(&view, QStringLiteral("viewModePicker"))->accessibleName(), QStringLiteral("Monitoring view"));
    // Named by its title, not by the chosen item, and labelled by a title that is not drawn.
    auto *picker = test::child<QComboBox>(&view, QStringLiteral("sortPicker"));
    ASSERT_NE(picker, nullptr);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Sort subscriptions"));
    EXPECT_EQ(read->text(QAccessible::Value), QStringLiteral("Attention first"));
    QStringList labels;
    for (const auto &[label, relation] : read->relations(QAccessible::Label)) {
        labels << label->text(QAccessible::Name);
        EXPECT_FALSE(static_cast<QWidget *>(label->object())->isVisibleTo(&view));
    }
    EXPECT_EQ(labels, QStringList { QStringLiteral("Sort subscriptions") });
}

// The sort picker says what it is set to, after the user's choice and after the view's own.
TEST(OverviewView, TheSortPickerIsReadWithItsChoice)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(3), kNow });
    showAt(view, QSize(1200, 900));
    auto *picker = test::child<QComboBox>(&view, QStringLiteral("sortPicker"));
    ASSERT_NE(picker, nullptr);
    test::expectPickerReads(picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Attention first"));
    picker->setCurrentIndex(2);
    EXPECT_EQ(view.sortMode(), MonitoringSort::name);
    test::expectPickerReads(picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Name"));
    view.setSortMode(MonitoringSort::nextReset);
    test::expectPickerReads(picker, QStringLiteral("Sort subscriptions"), QStringLiteral("Next reset"));
}

// A card far down given the focus from the top is scrolled into view, though the cards made on the way in are taller
// or shorter than the places kept for them.
TEST(OverviewView, AFarCardGivenTheFocusIsScrolledIntoView)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
    view.resize(1200, 800);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.makeVisibleContent();
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    ASSERT_EQ(places.size(), 200U);
    for (const size_t index : { size_t(150), size_t(3), size_t(199), size_t(90) }) {
        places[index]->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), places[index]);
        EXPECT_TRUE(test::shownInScrollArea(places[index])) << index;
        EXPECT_TRUE(places[index]->hasCard()) << index;
    }
}

// What a screen reader hears: the view switch as a choice of one, each card and matrix row by its account and the
// badges a sighted user reads beside it, and an attention row once.
TEST(OverviewView, ScreenReadersHearTheSwitchAsRadioButtonsAndEachAccountWithItsStatus)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"),
        { MonitoredAccount(QStringLiteral("Work")).usage(10).build(),
            MonitoredAccount(QStringLiteral("Lab"), AIProvider::anthropic)
                .usage(10)
                .status(SyncStatus::stale, QStringLiteral("Last refreshed 2 days ago"))
                .build() },
        kNow });
    showAt(view, QSize(1200, 1400));
    const std::map<QString, QString> names { { QStringLiteral("Work"), QStringLiteral("Work, Healthy, Current") },
        { QStringLiteral("Lab"), QStringLiteral("Lab, Watch, Stale") } };

    for (MonitoringViewMode mode : allCases<MonitoringViewMode>()) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        view.setViewMode(mode);
        QCoreApplication::processEvents();
        for (MonitoringViewMode segment : allCases<MonitoringViewMode>()) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(
                test::child(&view, QStringLiteral("viewMode_") + rawValue(segment)));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->role(), QAccessible::RadioButton);
            EXPECT_TRUE(read->state().checkable);
            EXPECT_EQ(bool(read->state().checked), segment == mode);
            EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Monitoring view: ") + title(segment));
        }
        const std::vector<ContentButton *> entries = accountPlaces(view, mode);
        ASSERT_EQ(entries.size(), 2u);
        for (QWidget *entry : entries) {
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(entry);
            const QString name = read->text(QAccessible::Name);
            const auto want = names.find(name.section(QStringLiteral(", "), 0, 0));
            ASSERT_NE(want, names.end()) << name.toStdString();
            EXPECT_EQ(name, want->second);
            EXPECT_EQ(read->role(), QAccessible::Button);
        }
    }

    // The stale account's attention row: its name and why it is listed, said once.
    const std::vector<AttentionRowSlot *> places = view.attentionSection()->places();
    ASSERT_EQ(places.size(), 1u);
    ASSERT_TRUE(places[0]->hasRow());
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(places[0]);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Lab"));
    EXPECT_EQ(row->text(QAccessible::Description), QStringLiteral("Last refreshed 2 days ago\nUsage pulse: Watch"));
    EXPECT_EQ(row->childCount(), 0);
    EXPECT_TRUE(places[0]->row()->accessibleName().isEmpty());
}

TEST(OverviewView, TheWheelOverTheSortPickerScrollsThePageUntilThePickerHasTheFocus)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    view.setInput({ QStringLiteral("Overview"), manyAccounts(30), kNow });
    showAt(view, QSize(1200, 800));
    auto *picker = test::child<QComboBox>(&view, QStringLiteral("sortPicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->focusPolicy(), Qt::StrongFocus);
    // True when the picker kept the wheel for itself.
    const auto turnWheel = [picker] {
        const QPointF at(picker->width() / 2.0, picker->height() / 2.0);
        QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &wheel);
        return wheel.isAccepted();
    };
    EXPECT_FALSE(turnWheel()) << "left to the page under the pointer, which scrolls";
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(view.sortMode(), MonitoringSort::attention);
    EXPECT_FALSE(picker->hasFocus());

    picker->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    EXPECT_TRUE(turnWheel());
    EXPECT_EQ(picker->currentIndex(), 1) << "a picker the user chose takes the wheel";
}

TEST(OverviewView, TabWalksCardsAndMatrixRowsInTheirShownOrderAfterASortChange)
{
    // Made in one order ("Attention first": the most used first), then shown in others.
    AccountList accounts;
    for (int index = 0; index < 6; ++index)
        accounts.push_back(MonitoredAccount(QStringLiteral("Account %1").arg(index)).usage(10 + 15 * index).build());
    for (MonitoringViewMode mode : allCases<MonitoringViewMode>()) {
        SCOPED_TRACE(static_cast<int>(mode));
        OverviewView view({});
        view.setInput({ QStringLiteral("Overview"), accounts, kNow });
        view.setViewMode(mode);
        showAt(view, QSize(1200, 800));
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        for (MonitoringSort sort : { MonitoringSort::name, MonitoringSort::attention, MonitoringSort::name }) {
            test::child<MonitoringHeader>(&view, QStringLiteral("monitoringHeader"))
                ->sortPicker()
                ->setCurrentIndex(static_cast<int>(sort));
            QCoreApplication::processEvents();
            const std::vector<ContentButton *> places = accountPlaces(view, mode);
            const std::vector<QWidget *> shown(places.begin(), places.end());
            ASSERT_EQ(shown.size(), accounts.size());
            shown.front()->setFocus(Qt::TabFocusReason);
            std::vector<QWidget *> walked { QApplication::focusWidget() };
            for (size_t step = 1; step < shown.size(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                walked.push_back(QApplication::focusWidget());
            }
            EXPECT_EQ(walked, shown) << static_cast<int>(sort);
        }
    }
}

} // namespace
} // namespace tallyvane
