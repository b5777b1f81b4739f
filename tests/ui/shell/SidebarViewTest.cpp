#include "ui/shell/SidebarView.h"

#include "ui/UiTestSupport.h"
#include "ui/components/ProviderLogo.h"
#include "ui/components/StatusDot.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

SidebarEntry entry(const QString &displayName, AIProvider provider)
{
    SidebarEntry value;
    value.id = QUuid::createUuid();
    value.displayName = displayName;
    value.provider = provider;
    value.shortIdentifier = value.id.toString(QUuid::Id128).left(6).toUpper();
    value.effectiveSyncStatus = SyncStatus::current;
    value.connectionMode = ConnectionMode::manual;
    value.syncMessage = QStringLiteral("Refresh completed");
    return value;
}

struct Recorded {
    std::vector<SidebarSelection> selections;
    int adds = 0;
    std::vector<QUuid> edits;
    std::vector<QUuid> deletes;
};

class SidebarViewTest : public ::testing::Test {
protected:
    SidebarViewTest()
        : view({
            .onSelect = [this](const SidebarSelection &selection) { recorded.selections.push_back(selection); },
            .onAdd = [this] { ++recorded.adds; },
            .onEdit = [this](const QUuid &id) { recorded.edits.push_back(id); },
            .onDelete = [this](const QUuid &id) { recorded.deletes.push_back(id); },
        })
    {
        view.resize(270, 700);
    }

    QListWidget *list() const { return view.findChild<QListWidget *>(QStringLiteral("sidebarList")); }

    // The object names of the list's rows and headers, top to bottom.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            names << list()->itemWidget(list()->item(row))->objectName();
        return names;
    }

    QWidget *row(const QString &name) const
    {
        for (int index = 0; index < list()->count(); ++index) {
            QWidget *widget = list()->itemWidget(list()->item(index));
            if (widget->objectName() == name)
                return widget;
        }
        return nullptr;
    }

    QListWidgetItem *item(const QString &name) const
    {
        for (int index = 0; index < list()->count(); ++index) {
            if (list()->itemWidget(list()->item(index))->objectName() == name)
                return list()->item(index);
        }
        return nullptr;
    }

    QString currentRowName() const
    {
        QListWidgetItem *current = list()->currentItem();
        return current && current->isSelected() ? list()->itemWidget(current)->objectName() : QString();
    }

    static QString accountRowName(const SidebarEntry &value)
    {
        return QStringLiteral("sidebarRow.account.") + value.id.toString(QUuid::WithoutBraces);
    }

    Recorded recorded;
    SidebarView view;
};

const QStringList kFixedRows { QStringLiteral("sidebarSection.workspace"), QStringLiteral("sidebarRow.overview"),
    QStringLiteral("sidebarSection.providers"), QStringLiteral("sidebarRow.provider.openai"),
    QStringLiteral("sidebarRow.provider.anthropic"), QStringLiteral("sidebarRow.provider.xai"),
    QStringLiteral("sidebarRow.provider.gemini") };

TEST_F(SidebarViewTest, WithoutAccountsShowsWorkspaceAndProvidersWithoutCountsOrAccountsSection)
{
    view.setInput({});
    EXPECT_EQ(rowNames(), kFixedRows);
    const std::vector<std::pair<QString, QString>> titles { { QStringLiteral("sidebarRow.overview"),
                                                                QStringLiteral("Overview") },
        { QStringLiteral("sidebarRow.provider.openai"), QStringLiteral("OpenAI") },
        { QStringLiteral("sidebarRow.provider.anthropic"), QStringLiteral("Claude") },
        { QStringLiteral("sidebarRow.provider.xai"), QStringLiteral("Grok") },
        { QStringLiteral("sidebarRow.provider.gemini"), QStringLiteral("Gemini") } };
    for (const auto &[name, title] : titles) {
        EXPECT_EQ(row(name)->findChild<QLabel *>(QStringLiteral("title"))->text(), title) << name.toStdString();
        EXPECT_EQ(row(name)->findChild<QLabel *>(QStringLiteral("count")), nullptr) << name.toStdString();
    }
    EXPECT_EQ(
        row(QStringLiteral("sidebarSection.workspace"))->property("text").toString(), QStringLiteral("Workspace"));
    EXPECT_EQ(
        row(QStringLiteral("sidebarSection.providers"))->property("text").toString(), QStringLiteral("Providers"));

    // Each provider row shows its own logo at 16 points; the overview its group symbol.
    for (const AIProvider provider : allCases<AIProvider>()) {
        const QString name = QStringLiteral("sidebarRow.provider.") + rawValue(provider);
        auto *logo = row(name)->findChild<ProviderLogo *>();
        ASSERT_NE(logo, nullptr) << name.toStdString();
        EXPECT_EQ(logo->input().provider, provider) << name.toStdString();
        EXPECT_EQ(logo->input().size, 16) << name.toStdString();
    }
    EXPECT_EQ(row(QStringLiteral("sidebarRow.overview"))->findChild<SymbolView *>()->symbolName(),
        QStringLiteral("rectangle.3.group.fill"));

    auto *add = view.findChild<QPushButton *>(QStringLiteral("sidebarAddAccountButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Add Account"));
    EXPECT_EQ(add->findChild<SymbolView *>()->symbolName(), QStringLiteral("plus"));
    // Pinned below the rows, outside the scrolling list.
    EXPECT_FALSE(list()->isAncestorOf(add));
    add->click();
    EXPECT_EQ(recorded.adds, 1);
}

TEST_F(SidebarViewTest, AccountRowsShowNameCaptionAndStatusDotAndProvidersTheirCounts)
{
    SidebarEntry first = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    first.effectiveSyncStatus = SyncStatus::stale;
    const SidebarEntry second = entry(QStringLiteral("Claude · Team"), AIProvider::anthropic);
    const SidebarEntry third = entry(QStringLiteral("OpenAI · Work & Play"), AIProvider::openAI);
    view.setInput({ .accounts = { first, second, third }, .selection = SidebarSelection::overview() });

    QStringList expected = kFixedRows;
    expected << QStringLiteral("sidebarSection.accounts") << accountRowName(first) << accountRowName(second)
             << accountRowName(third);
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(row(QStringLiteral("sidebarSection.accounts"))->property("text").toString(), QStringLiteral("Accounts"));

    EXPECT_EQ(
        row(QStringLiteral("sidebarRow.provider.anthropic"))->findChild<QLabel *>(QStringLiteral("count"))->text(),
        QStringLiteral("2"));
    EXPECT_EQ(row(QStringLiteral("sidebarRow.provider.openai"))->findChild<QLabel *>(QStringLiteral("count"))->text(),
        QStringLiteral("1"));
    EXPECT_EQ(row(QStringLiteral("sidebarRow.provider.xai"))->findChild<QLabel *>(QStringLiteral("count")), nullptr);

    QWidget *firstRow = row(accountRowName(first));
    EXPECT_EQ(firstRow->findChild<ElidedLabel *>(QStringLiteral("displayName"))->text(), first.displayName);
    EXPECT_EQ(firstRow->findChild<ElidedLabel *>(QStringLiteral("caption"))->text(),
        QStringLiteral("Claude · #") + first.shortIdentifier + QStringLiteral(" · Stale"));
    auto *logo = firstRow->findChild<ProviderLogo *>();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->input().provider, AIProvider::anthropic);
    EXPECT_EQ(logo->input().size, 16);
    auto *dot = firstRow->findChild<StatusDot *>(QStringLiteral("statusDot"));
    EXPECT_EQ(dot->input().status, SyncStatus::stale);
    EXPECT_EQ(dot->accessibleName(), QStringLiteral("Stale"));
    // A name is shown as written, never read as markup or a mnemonic.
    EXPECT_EQ(row(accountRowName(third))->findChild<ElidedLabel *>(QStringLiteral("displayName"))->textFormat(),
        Qt::PlainText);
}

TEST_F(SidebarViewTest, ChoosingRowsReportsTheirSelection)
{
    const SidebarEntry account = entry(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    view.setInput({ .accounts = { account }, .selection = SidebarSelection::overview() });
    EXPECT_EQ(currentRowName(), QStringLiteral("sidebarRow.overview"));

    list()->setCurrentItem(item(QStringLiteral("sidebarRow.provider.gemini")));
    list()->setCurrentItem(item(accountRowName(account)));
    list()->setCurrentItem(item(QStringLiteral("sidebarRow.overview")));
    const std::vector<SidebarSelection> expected { SidebarSelection::ofProvider(AIProvider::gemini),
        SidebarSelection::ofAccount(account.id), SidebarSelection::overview() };
    EXPECT_EQ(recorded.selections, expected);
}

TEST_F(SidebarViewTest, FilteringAndStoreUpdatesLeaveTheSelectionAlone)
{
    const SidebarEntry work = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry personal = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    view.setInput({ .accounts = { work, personal }, .selection = SidebarSelection::ofAccount(personal.id) });
    EXPECT_EQ(currentRowName(), accountRowName(personal));

    // Hidden by the search: no row shows it, and nothing is reported to the host.
    view.setSearchText(QStringLiteral("work"));
    EXPECT_EQ(row(accountRowName(personal)), nullptr);
    EXPECT_NE(row(accountRowName(work)), nullptr);
    EXPECT_EQ(currentRowName(), QString());
    EXPECT_EQ(view.input().selection, SidebarSelection::ofAccount(personal.id));

    // The provider counts ignore the search.
    EXPECT_EQ(
        row(QStringLiteral("sidebarRow.provider.anthropic"))->findChild<QLabel *>(QStringLiteral("count"))->text(),
        QStringLiteral("1"));

    // A store update while hidden, then the search cleared: the row is selected again.
    SidebarEntry renamed = personal;
    renamed.displayName = QStringLiteral("Claude · Home");
    const SidebarEntry added = entry(QStringLiteral("Gemini · Docs"), AIProvider::gemini);
    view.setInput({ .accounts = { work, renamed, added }, .selection = view.input().selection });
    EXPECT_EQ(view.searchText(), QStringLiteral("work"));
    view.setSearchText(QString());
    EXPECT_EQ(currentRowName(), accountRowName(personal));
    EXPECT_EQ(row(accountRowName(personal))->findChild<ElidedLabel *>(QStringLiteral("displayName"))->text(),
        QStringLiteral("Claude · Home"));
    EXPECT_TRUE(recorded.selections.empty());
}

TEST_F(SidebarViewTest, SearchWithoutMatchesKeepsTheAccountsHeader)
{
    view.setInput({ .accounts = { entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI) },
        .selection = SidebarSelection::overview() });
    view.setSearchText(QStringLiteral("nothing like this"));
    QStringList expected = kFixedRows;
    expected << QStringLiteral("sidebarSection.accounts");
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(view.findChild<QLineEdit *>(QStringLiteral("sidebarSearchField"))->placeholderText(),
        QStringLiteral("Find subscriptions"));
}

TEST_F(SidebarViewTest, ContextMenuEditsOrDeletesItsOwnRowAndShowsModeAndMessage)
{
    const SidebarEntry selected = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    SidebarEntry other = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    other.connectionMode = ConnectionMode::apiKey;
    other.syncMessage = QStringLiteral("Rate limited & retrying");
    view.setInput({ .accounts = { selected, other }, .selection = SidebarSelection::ofAccount(selected.id) });

    std::unique_ptr<QMenu> menu = view.contextMenu(other.id);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Edit Subscription"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Delete Subscription"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Official API key"));
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Rate limited && retrying"));
    EXPECT_FALSE(actions[4]->isEnabled());

    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(recorded.deletes, std::vector<QUuid> { other.id });
    EXPECT_EQ(recorded.edits, std::vector<QUuid> { other.id });
    EXPECT_TRUE(recorded.selections.empty());
    EXPECT_EQ(view.contextMenu(QUuid::createUuid()), nullptr);
}

TEST_F(SidebarViewTest, RightClickingARowLeavesTheSelectionAlone)
{
    const SidebarEntry selected = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry other = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    view.setInput({ .accounts = { selected, other }, .selection = SidebarSelection::ofAccount(selected.id) });
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QListWidgetItem *otherItem = item(accountRowName(other));
    ASSERT_NE(otherItem, nullptr);
    const QPoint onOther = list()->visualItemRect(otherItem).center();

    QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, onOther);
    EXPECT_TRUE(recorded.selections.empty());
    EXPECT_EQ(currentRowName(), accountRowName(selected));

    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, onOther);
    EXPECT_EQ(recorded.selections, std::vector<SidebarSelection> { SidebarSelection::ofAccount(other.id) });
}

TEST_F(SidebarViewTest, OnlyTheDeleteCommandIsMarkedInRed)
{
    const SidebarEntry account = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    view.setInput({ .accounts = { account }, .selection = SidebarSelection::overview() });
    std::unique_ptr<QMenu> menu = view.contextMenu(account.id);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    for (int index = 0; index < actions.size(); ++index) {
        const bool destructive = index == 1;
        EXPECT_EQ(!actions[index]->icon().isNull(), destructive) << index;
    }
    const QImage icon = actions[1]->icon().pixmap(QSize(16, 16)).toImage();
    EXPECT_GT(test::pixelsNear(icon, Palette::red(), 40), 10);
    EXPECT_TRUE(actions[1]->isIconVisibleInMenu());
}

} // namespace
} // namespace tallyvane
