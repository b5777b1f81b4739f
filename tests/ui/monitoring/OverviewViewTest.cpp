#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "ui/monitoring/MonitoringTestData.h"

#include "ui/components/ContentButton.h"
#include "ui/components/EmptyStateCard.h"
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

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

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

// Shows the overview in a window of the given size and lets it make the cards in view.
void showAt(OverviewView &view, QSize size)
{
    view.resize(size);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    view.makeVisibleCards();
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

TEST(OverviewView, HomeAndEndReachTheTopAndTheRealEndOfTheCards)
{
    OverviewView view({});
    view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
    showAt(view, QSize(1200, 800));
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QTest::keyClick(view.scrollArea(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::vector<MonitorCardSlot *> places = view.cardSlots();
    ASSERT_EQ(places.size(), 200U);
    EXPECT_TRUE(places.back()->hasCard());
    EXPECT_LT(view.madeCardCount(), 30) << "only the cards at the two ends are made";
    QTest::keyClick(view.scrollArea(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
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
        order.push_back(slot->accessibleName());
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("Team"), QStringLiteral("Work"), QStringLiteral("Grok") }));
}

TEST(OverviewView, CardsAreMadeOnlyAsTheyScrollIntoView)
{
    Recorder recorder;
    OverviewView view(recorder.callbacks());
    view.setInput({ QStringLiteral("Overview"), manyAccounts(200), kNow });
    EXPECT_EQ(view.madeCardCount(), 0) << "nothing is made before the screen is shown";
    showAt(view, QSize(1200, 800));
    const int first = view.madeCardCount();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 8);
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int atEnd = view.madeCardCount();
    EXPECT_GT(atEnd, first);
    EXPECT_LE(atEnd, first + 10);
    EXPECT_TRUE(view.cardSlots().back()->hasCard());
    EXPECT_FALSE(view.cardSlots().at(100)->hasCard());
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
    EXPECT_EQ(test::child(&view, QStringLiteral("sortPicker"))->accessibleName(), QStringLiteral("Sort subscriptions"));
}

} // namespace
} // namespace tallyvane
