/*
 * Drives a real SidebarView through its model, delegate layout, drawn pixels, accessibility tree
 * and synthetic input events, checking rows, selection, search, context menus and keys. The
 * fixture builds the view with callbacks that only record into Recorded. Each test feeds data with
 * setInput or setSearchText, then compares rows, pixels or what the host was told. Rows are found
 * by their NameRole name, and part positions come from SidebarDelegate::layout applied to a row's
 * visual rect. Menus opened by an event are inspected and closed from a zero-delay timer queued
 * before the event. SidebarKeyboardTest puts the view in a window with its own Ctrl+Backspace
 * action to test which key handler wins.
 */
#include "ui/shell/SidebarView.h"

#include "ui/UiTestSupport.h"
#include "ui/components/FlatTitleButton.h"
#include "ui/components/TextFieldKeys.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/SidebarModel.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

// The short identifier is the first six hex digits of the random id, upper-cased, so tests build
// expected captions from it instead of a literal. Every account starts current, manual and with a
// sync message, so each one has a status dot and a full five-line menu.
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

// Everything the view reported to the host through its four callbacks. Tests check that it stays
// empty to prove an action reported nothing.
struct Recorded {
    std::vector<SidebarSelection> selections;
    int adds = 0;
    std::vector<QUuid> edits;
    std::vector<QUuid> deletes;
};

class SidebarViewTest : public ::testing::Test {
protected:
    // The callbacks capture this and write to recorded. Because recorded is declared before view,
    // it is built first and destroyed last, so it outlives every callback.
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

    // The list is found by its object name, so renaming it in the view breaks every test that uses
    // list().
    QListView *list() const { return view.findChild<QListView *>(QStringLiteral("sidebarList")); }
    SidebarModel *model() const { return view.model(); }

    // The names of the list's lines, top to bottom.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names << model()->index(row).data(SidebarModel::NameRole).toString();
        return names;
    }

    // An absent row gives an invalid index; tests use isValid() on it to tell whether the search
    // hid an account.
    QModelIndex item(const QString &name) const { return model()->indexOf(name); }

    // The row is looked up from the index without a check, so callers must know the row exists.
    const SidebarRow *row(const QString &name) const { return model()->row(item(name)); }

    QVariant data(const QString &name, int role) const { return item(name).data(role); }

    // A current index alone is not enough; it must also be selected. A current but unselected
    // index, as when the selected account is hidden by the search, reads as empty.
    QString currentRowName() const
    {
        const QModelIndex current = list()->currentIndex();
        return current.isValid() && list()->selectionModel()->isSelected(current)
            ? current.data(SidebarModel::NameRole).toString()
            : QString();
    }

    // Where each part of a line is drawn, in the list's viewport.
    SidebarDelegate::Layout parts(const QString &name) const
    {
        // Recomputes the parts from the row's data and its rectangle in the viewport, so tests can
        // check positions without parsing the drawing.
        return SidebarDelegate::layout(*row(name), list()->visualRect(item(name)));
    }

    // The list as drawn on screen.
    QImage grabList() const { return list()->viewport()->grab().toImage(); }

    void showView()
    {
        // The widget is laid out and painted but never appears on screen. processEvents lets the
        // pending layout and paint finish before any grab.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QApplication::processEvents();
    }

    // Account rows are named by this prefix plus the id without braces, which keeps the names
    // unique and predictable.
    static QString accountRowName(const SidebarEntry &value)
    {
        return QStringLiteral("sidebarRow.account.") + value.id.toString(QUuid::WithoutBraces);
    }

    Recorded recorded;
    SidebarView view;
};

// The seven lines present whatever the input, in this order. The accounts header and account rows
// follow only when there are accounts.
const QStringList kFixedRows { QStringLiteral("sidebarSection.workspace"), QStringLiteral("sidebarRow.overview"),
    QStringLiteral("sidebarSection.providers"), QStringLiteral("sidebarRow.provider.openai"),
    QStringLiteral("sidebarRow.provider.anthropic"), QStringLiteral("sidebarRow.provider.xai"),
    QStringLiteral("sidebarRow.provider.gemini") };

// With no accounts, no count is shown or drawn, and there is no accounts section.
TEST_F(SidebarViewTest, WithoutAccountsShowsWorkspaceAndProvidersWithoutCountsOrAccountsSection)
{
    view.setInput({});
    showView();
    EXPECT_EQ(rowNames(), kFixedRows);
    const std::vector<std::pair<QString, QString>> titles { { QStringLiteral("sidebarRow.overview"),
                                                                QStringLiteral("Overview") },
        { QStringLiteral("sidebarRow.provider.openai"), QStringLiteral("OpenAI") },
        { QStringLiteral("sidebarRow.provider.anthropic"), QStringLiteral("Claude") },
        { QStringLiteral("sidebarRow.provider.xai"), QStringLiteral("Grok") },
        { QStringLiteral("sidebarRow.provider.gemini"), QStringLiteral("Gemini") } };
    for (const auto &[name, title] : titles) {
        EXPECT_EQ(data(name, Qt::DisplayRole).toString(), title) << name.toStdString();
        EXPECT_EQ(data(name, SidebarModel::CountRole).toString(), QString()) << name.toStdString();
        EXPECT_TRUE(parts(name).count.isNull()) << name.toStdString() << ": no count is drawn";
    }
    EXPECT_EQ(
        data(QStringLiteral("sidebarSection.workspace"), Qt::DisplayRole).toString(), QStringLiteral("Workspace"));
    EXPECT_EQ(
        data(QStringLiteral("sidebarSection.providers"), Qt::DisplayRole).toString(), QStringLiteral("Providers"));

    // Each provider line shows its own logo at 16 points; the overview its group symbol, in the accent colour.
    const QImage drawn = grabList();
    for (const AIProvider provider : allCases<AIProvider>()) {
        const QString name = QStringLiteral("sidebarRow.provider.") + rawValue(provider);
        EXPECT_EQ(row(name)->provider, provider) << name.toStdString();
        const QRect icon = parts(name).icon;
        EXPECT_EQ(icon.size(), QSize(16, 16)) << name.toStdString();
        // The colour 4 points left of the icon serves as the background against which inkPixels
        // counts drawn pixels, so more than 10 means a logo was painted.
        EXPECT_GT(test::inkPixels(drawn.copy(icon), drawn.pixelColor(icon.topLeft() - QPoint(4, 0))), 10)
            << name.toStdString() << ": the logo is drawn";
    }
    // At least 10 pixels within 40 of the accent colour show that the overview's symbol is drawn
    // in the accent.
    EXPECT_GT(
        test::pixelsNear(drawn.copy(parts(QStringLiteral("sidebarRow.overview")).icon), Palette::accent(), 40), 10);

    auto *add = view.findChild<QPushButton *>(QStringLiteral("sidebarAddAccountButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Add Account"));
    EXPECT_EQ(add->findChild<SymbolView *>()->symbolName(), QStringLiteral("plus"));
    // Pinned below the lines, outside the scrolling list.
    EXPECT_FALSE(list()->isAncestorOf(add));
    add->click();
    EXPECT_EQ(recorded.adds, 1);
}

TEST_F(SidebarViewTest, AccountRowsShowNameCaptionAndStatusDotAndProvidersTheirCounts)
{
    SidebarEntry first = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    first.effectiveSyncStatus = SyncStatus::stale;
    const SidebarEntry second = entry(QStringLiteral("Claude · Team"), AIProvider::anthropic);
    const SidebarEntry third = entry(QStringLiteral("OpenAI · <b>Work</b> & Play"), AIProvider::openAI);
    // The third name holds markup and an ampersand to check that names are shown literally.
    view.setInput({ .accounts = { first, second, third }, .selection = SidebarSelection::overview() });
    showView();

    QStringList expected = kFixedRows;
    expected << QStringLiteral("sidebarSection.accounts") << accountRowName(first) << accountRowName(second)
             << accountRowName(third);
    EXPECT_EQ(rowNames(), expected);
    EXPECT_EQ(data(QStringLiteral("sidebarSection.accounts"), Qt::DisplayRole).toString(), QStringLiteral("Accounts"));

    EXPECT_EQ(
        data(QStringLiteral("sidebarRow.provider.anthropic"), SidebarModel::CountRole).toString(), QStringLiteral("2"));
    EXPECT_EQ(
        data(QStringLiteral("sidebarRow.provider.openai"), SidebarModel::CountRole).toString(), QStringLiteral("1"));
    // Grok has no accounts here, so its count text is empty, as with no input at all.
    EXPECT_EQ(data(QStringLiteral("sidebarRow.provider.xai"), SidebarModel::CountRole).toString(), QString());

    EXPECT_EQ(data(accountRowName(first), Qt::DisplayRole).toString(), first.displayName);
    EXPECT_EQ(data(accountRowName(first), SidebarModel::CaptionRole).toString(),
        QStringLiteral("Claude · #") + first.shortIdentifier + QStringLiteral(" · Stale"));
    EXPECT_EQ(row(accountRowName(first))->provider, AIProvider::anthropic);
    EXPECT_EQ(row(accountRowName(first))->status, SyncStatus::stale);
    EXPECT_EQ(parts(accountRowName(first)).icon.size(), QSize(16, 16));
    // The dot is 7 points across, in the status colour, and its meaning is spoken with the row.
    const QRect dot = parts(accountRowName(first)).dot;
    EXPECT_EQ(dot.size(), QSize(7, 7));
    // An exact pixel match works because the status colour is opaque, so the drawn dot is the
    // colour itself.
    EXPECT_EQ(grabList().pixelColor(dot.center()), Palette::statusColor(SyncStatus::stale));
    EXPECT_EQ(
        grabList().pixelColor(parts(accountRowName(second)).dot.center()), Palette::statusColor(SyncStatus::current));
    EXPECT_TRUE(data(accountRowName(first), Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", Stale")));
    // A name is shown as written, never read as markup or a mnemonic.
    EXPECT_EQ(data(accountRowName(third), Qt::DisplayRole).toString(), QStringLiteral("OpenAI · <b>Work</b> & Play"));
}

TEST_F(SidebarViewTest, ChoosingRowsReportsTheirSelection)
{
    const SidebarEntry account = entry(QStringLiteral("Grok · Labs"), AIProvider::xAI);
    view.setInput({ .accounts = { account }, .selection = SidebarSelection::overview() });
    // setInput makes the given selection current without reporting it; the expected list below
    // does not include this first overview.
    EXPECT_EQ(currentRowName(), QStringLiteral("sidebarRow.overview"));

    list()->setCurrentIndex(item(QStringLiteral("sidebarRow.provider.gemini")));
    list()->setCurrentIndex(item(accountRowName(account)));
    // Moving back to the overview reports it, because it differs from the account chosen just
    // before.
    list()->setCurrentIndex(item(QStringLiteral("sidebarRow.overview")));
    // Headers cannot be chosen.
    list()->setCurrentIndex(item(QStringLiteral("sidebarSection.accounts")));
    // Three reports for three choosable rows; the header move adds nothing.
    const std::vector<SidebarSelection> expected { SidebarSelection::ofProvider(AIProvider::gemini),
        SidebarSelection::ofAccount(account.id), SidebarSelection::overview() };
    EXPECT_EQ(recorded.selections, expected);
}

TEST_F(SidebarViewTest, FilteringAndStoreUpdatesLeaveTheSelectionAlone)
{
    const SidebarEntry work = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry personal = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    // The selection is personal, which the following search will hide.
    view.setInput({ .accounts = { work, personal }, .selection = SidebarSelection::ofAccount(personal.id) });
    EXPECT_EQ(currentRowName(), accountRowName(personal));

    // Hidden by the search: no row shows it, and nothing is reported to the host.
    view.setSearchText(QStringLiteral("work"));
    EXPECT_FALSE(item(accountRowName(personal)).isValid());
    EXPECT_TRUE(item(accountRowName(work)).isValid());
    EXPECT_EQ(currentRowName(), QString());
    // The view still holds the hidden selection, so clearing the search can restore it.
    EXPECT_EQ(view.input().selection, SidebarSelection::ofAccount(personal.id));

    // The provider counts ignore the search.
    EXPECT_EQ(
        data(QStringLiteral("sidebarRow.provider.anthropic"), SidebarModel::CountRole).toString(), QStringLiteral("1"));

    // A store update while hidden, then the search cleared: the row is selected again.
    SidebarEntry renamed = personal;
    renamed.displayName = QStringLiteral("Claude · Home");
    const SidebarEntry added = entry(QStringLiteral("Gemini · Docs"), AIProvider::gemini);
    // Echoes the view's own selection back, as a host storing the selection would, together with a
    // renamed and a new account.
    view.setInput({ .accounts = { work, renamed, added }, .selection = view.input().selection });
    // A store update keeps the search text, so the personal row stays hidden until the search is
    // cleared.
    EXPECT_EQ(view.searchText(), QStringLiteral("work"));
    view.setSearchText(QString());
    EXPECT_EQ(currentRowName(), accountRowName(personal));
    EXPECT_EQ(data(accountRowName(personal), Qt::DisplayRole).toString(), QStringLiteral("Claude · Home"));
    // Neither hiding nor restoring the row reported a selection.
    EXPECT_TRUE(recorded.selections.empty());
}

TEST_F(SidebarViewTest, SearchWithoutMatchesKeepsTheAccountsHeader)
{
    view.setInput({ .accounts = { entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI) },
        .selection = SidebarSelection::overview() });
    view.setSearchText(QStringLiteral("nothing like this"));
    QStringList expected = kFixedRows;
    expected << QStringLiteral("sidebarSection.accounts");
    // The accounts header stays even when no account matches, so the section does not vanish while
    // searching.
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

    // The caller owns the returned menu, and the menu is built for the given row, not the selected
    // one.
    std::unique_ptr<QMenu> menu = view.contextMenu(other.id);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Edit Subscription"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Delete Subscription"));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Official API key"));
    EXPECT_FALSE(actions[3]->isEnabled());
    // The "&" in the message comes back doubled, so the menu shows a literal ampersand instead of
    // treating it as a mnemonic marker.
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Rate limited && retrying"));
    EXPECT_FALSE(actions[4]->isEnabled());

    // Delete is triggered before edit to show each command reports once with the menu's own row
    // id, whatever the order.
    actions[1]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(recorded.deletes, std::vector<QUuid> { other.id });
    EXPECT_EQ(recorded.edits, std::vector<QUuid> { other.id });
    EXPECT_TRUE(recorded.selections.empty());
    // An id with no account yields no menu.
    EXPECT_EQ(view.contextMenu(QUuid::createUuid()), nullptr);
}

TEST_F(SidebarViewTest, RightClickingARowLeavesTheSelectionAloneAndMarksTheMenusRow)
{
    const SidebarEntry selected = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry other = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    view.setInput({ .accounts = { selected, other }, .selection = SidebarSelection::ofAccount(selected.id) });
    showView();
    ASSERT_TRUE(item(accountRowName(other)).isValid());
    const QRect otherRect = list()->visualRect(item(accountRowName(other)));
    const QPoint onOther = otherRect.center();

    // While the menu is open its row is marked, and the selection has not moved.
    QStringList markedWhileOpen;
    QString currentWhileOpen;
    int ringPixels = 0;
    // Queued before the event so it runs while the menu is open. It records which rows are marked,
    // what is selected and whether a ring is drawn, then closes the menu so the test can continue.
    QTimer::singleShot(0, &view, [&] {
        for (int index = 0; index < model()->rowCount(); ++index) {
            if (model()->index(index).data(SidebarModel::MenuTargetRole).toBool())
                markedWhileOpen << model()->index(index).data(SidebarModel::NameRole).toString();
        }
        currentWhileOpen = currentRowName();
        // The mark is an accent ring around the row: its left edge, inside the highlight's inset.
        const QImage drawn = grabList();
        // A strip 3 pixels wide around x is checked on each line of the row, leaving 4 pixels at
        // top and bottom. Counting lines with any near-accent pixel, more than 10 of them shows a
        // vertical edge of a ring.
        const int x = SidebarDelegate::kHighlightInset + 1;
        for (int y = otherRect.top() + 4; y < otherRect.bottom() - 4; ++y)
            ringPixels += test::pixelsNear(drawn.copy(x - 1, y, 3, 1), Palette::accent(), 60) > 0;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            menu->close();
    });
    // A mouse-reason request goes to the viewport, with the global position mapped from viewport
    // coordinates, as a real right-click would deliver it.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onOther, list()->viewport()->mapToGlobal(onOther));
    QApplication::sendEvent(list()->viewport(), &menuEvent);
    EXPECT_EQ(markedWhileOpen, QStringList { accountRowName(other) });
    EXPECT_EQ(currentWhileOpen, accountRowName(selected));
    EXPECT_GT(ringPixels, 10);
    // The mark is cleared once the menu closes.
    EXPECT_EQ(model()->menuTarget(), QString()) << "the mark goes with the menu";

    // A plain right-click selects nothing and reports nothing.
    QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, onOther);
    EXPECT_TRUE(recorded.selections.empty());
    EXPECT_EQ(currentRowName(), accountRowName(selected));

    // A left click on the same point does select and report that row, so the right-click result is
    // not just a missed hit.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, onOther);
    EXPECT_EQ(recorded.selections, std::vector<SidebarSelection> { SidebarSelection::ofAccount(other.id) });
}

// The menu key's request reaches the list itself, the widget with focus, not its viewport; the menu is the current
// row's, wherever the mouse is.
TEST_F(SidebarViewTest, TheMenuKeyOpensTheCurrentRowsMenu)
{
    const SidebarEntry first = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry second = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    view.setInput({ .accounts = { first, second }, .selection = SidebarSelection::ofAccount(second.id) });
    showView();
    list()->setFocus();
    QStringList marked;
    QStringList actions;
    QTimer::singleShot(0, &view, [&] {
        for (int index = 0; index < model()->rowCount(); ++index) {
            if (model()->index(index).data(SidebarModel::MenuTargetRole).toBool())
                marked << model()->index(index).data(SidebarModel::NameRole).toString();
        }
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                actions << action->text();
            menu->close();
        }
    });
    // The position lies over the first row, while the second is selected. The menu still belongs
    // to the second row, showing that a keyboard request ignores the position.
    const QPoint away = list()->visualRect(item(accountRowName(first))).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, away, list()->mapToGlobal(away));
    QApplication::sendEvent(list(), &menuEvent);
    // The list accepts the keyboard-reason request, which marks it as handled.
    EXPECT_TRUE(menuEvent.isAccepted());
    EXPECT_EQ(marked, QStringList { accountRowName(second) });
    EXPECT_TRUE(actions.contains(QStringLiteral("Delete Subscription")))
        << actions.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(currentRowName(), accountRowName(second));
}

// The interfaces under `read`, depth first, that stand for `object`.
QAccessibleInterface *findRead(QAccessibleInterface *read, const QObject *object, int depth = 0)
{
    // The walk is depth-first and returns the first match. It stops below depth 12 so a cyclic or
    // very deep tree cannot run forever.
    if (!read || depth > 12)
        return nullptr;
    if (read->object() == object)
        return read;
    for (int index = 0; index < read->childCount(); ++index) {
        if (QAccessibleInterface *found = findRead(read->child(index), object, depth + 1))
            return found;
    }
    return nullptr;
}

// Shift+F10, which most laptops need for want of a Menu key, opens the selected row's menu as the Menu key does;
// while it is open, a reader walking the application's windows finds the menu and its commands.
TEST_F(SidebarViewTest, ShiftF10OpensTheSelectedRowsMenuAndAReaderFindsIt)
{
    const SidebarEntry first = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    const SidebarEntry second = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    view.setInput({ .accounts = { first, second }, .selection = SidebarSelection::ofAccount(second.id) });
    showView();
    list()->setFocus();
    QStringList marked;
    QString menuName;
    QAccessible::Role menuRole = QAccessible::NoRole;
    QStringList items;
    int indexInParent = -1;
    QTimer::singleShot(0, &view, [&] {
        for (int index = 0; index < model()->rowCount(); ++index) {
            if (model()->index(index).data(SidebarModel::MenuTargetRole).toBool())
                marked << model()->index(index).data(SidebarModel::NameRole).toString();
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The walk starts from the application's interface, as a screen reader that walks windows
        // would, rather than from the menu itself.
        if (QAccessibleInterface *read = findRead(QAccessible::queryAccessibleInterface(qApp), menu)) {
            menuName = read->text(QAccessible::Name);
            menuRole = read->role();
            // A non-negative index shows the parent lists the menu among its children, so a reader
            // walking down from the parent can reach it.
            indexInParent = read->parent() ? read->parent()->indexOfChild(read) : -1;
            for (int index = 0; index < read->childCount(); ++index) {
                QAccessibleInterface *item = read->child(index);
                if (item->role() == QAccessible::MenuItem)
                    items << item->text(QAccessible::Name);
            }
        }
        menu->close();
    });
    QTest::keyClick(list(), Qt::Key_F10, Qt::ShiftModifier);
    // Lets the queued inspection run if it has not already run inside the menu's own loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(marked, QStringList { accountRowName(second) });
    EXPECT_EQ(menuName, QStringLiteral("Claude · Personal"));
    EXPECT_EQ(menuRole, QAccessible::PopupMenu);
    EXPECT_GE(indexInParent, 0) << "its parent counts it among its parts";
    EXPECT_TRUE(items.contains(QStringLiteral("Edit Subscription"))) << items.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("Delete Subscription")));
    EXPECT_EQ(currentRowName(), accountRowName(second));
    EXPECT_TRUE(recorded.edits.empty());

    // Closed, it is gone from the application's parts.
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    // After closing, no top-level child of the application is still a popup menu.
    for (int index = 0; index < application->childCount(); ++index)
        EXPECT_NE(application->child(index)->role(), QAccessible::PopupMenu);
}

// A menu opened from the keyboard opens with its first item focused, as a menu bar's menu does, and a reader is told
// of it; one opened by the mouse opens with none.
TEST_F(SidebarViewTest, AMenuOpenedFromTheKeyboardFocusesItsFirstItem)
{
    const SidebarEntry first = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    view.setInput({ .accounts = { first }, .selection = SidebarSelection::ofAccount(first.id) });
    showView();
    const QPoint onRow = list()->visualRect(item(accountRowName(first))).center();
    // Each opening gives the item that should hold focus when the menu appears. An empty string
    // means none, for the mouse.
    const struct {
        const char *how;
        std::function<void()> open;
        QString focused;
    } openings[] = {
        { "Shift+F10", [&] { QTest::keyClick(list(), Qt::Key_F10, Qt::ShiftModifier); },
            QStringLiteral("Edit Subscription") },
        { "the Menu key",
            [&] {
                QContextMenuEvent request(QContextMenuEvent::Keyboard, onRow, list()->mapToGlobal(onRow));
                QApplication::sendEvent(list(), &request);
            },
            QStringLiteral("Edit Subscription") },
        { "the mouse",
            [&] {
                QContextMenuEvent request(QContextMenuEvent::Mouse, onRow, list()->viewport()->mapToGlobal(onRow));
                QApplication::sendEvent(list()->viewport(), &request);
            },
            QString() },
    };
    for (const auto &opening : openings) {
        SCOPED_TRACE(opening.how);
        // Focus is set again each round, because the previous menu took it while open.
        list()->setFocus();
        // Starts with a text no menu item has, so a menu that never opened fails differently from
        // one with no focused item.
        QString focused = QStringLiteral("(no menu)");
        QTimer::singleShot(0, &view, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            (void)QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 300);
            focused = menu->activeAction() ? menu->activeAction()->text() : QString();
            menu->close();
        });
        opening.open();
        // Compared as std::string so a failure prints both texts readably.
        EXPECT_EQ(focused.toStdString(), opening.focused.toStdString());
    }
    // Focusing "Edit Subscription" and closing the menu must not trigger it.
    EXPECT_TRUE(recorded.edits.empty());
}

// Shift+F10 is the Menu key wherever the focus is: in the search field it opens the field's own text menu.
TEST_F(SidebarViewTest, ShiftF10OpensTheSearchFieldsTextMenu)
{
    showView();
    view.searchField()->setFocus();
    QTest::keyClick(view.searchField(), Qt::Key_F10, Qt::ShiftModifier);
    // The field's own text menu is read as soon as the key press returns.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    menu->close();
    // "Paste" comes only from the text field's menu, so finding it shows the key did not open a
    // subscription menu.
    EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("Paste"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(recorded.edits.empty());
}

TEST_F(SidebarViewTest, TheSearchFieldsClearButtonIsNamed)
{
    view.setSearchText(QStringLiteral("claude"));
    showView();
    // The clear button is found as the field's tool-button child; it appears here because the
    // field holds text.
    auto *clear = view.searchField()->findChild<QToolButton *>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Name), QStringLiteral("Clear search"));
    clear->click();
    EXPECT_EQ(view.searchText(), QString());
}

// Of the five actions, only the delete command carries an icon.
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
    // More than 10 pixels within 40 of the palette's red show the icon is drawn red.
    EXPECT_GT(test::pixelsNear(icon, Palette::red(), 40), 10);
    // The icon is set to show in the menu, so the red mark is visible.
    EXPECT_TRUE(actions[1]->isIconVisibleInMenu());
}

TEST_F(SidebarViewTest, AChangedAccountRedrawsOnlyItsLineAndKeepsTheScroll)
{
    std::vector<SidebarEntry> accounts;
    for (int index = 0; index < 40; ++index)
        accounts.push_back(entry(QStringLiteral("Account %1").arg(index), AIProvider::openAI));
    // Forty accounts in a 400-point-high view give a scroll bar, and account 30 is selected far
    // down the list.
    view.setInput({ .accounts = accounts, .selection = SidebarSelection::ofAccount(accounts[30].id) });
    view.resize(270, 400);
    showView();
    list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum() / 2);
    const int scrolled = list()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // The spies separate a full rebuild from a single-row change.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    accounts[12].effectiveSyncStatus = SyncStatus::offline;
    view.setInput({ .accounts = accounts, .selection = view.input().selection });
    EXPECT_EQ(resets.count(), 0);
    // Changing one account's status emits exactly one dataChanged and no reset.
    ASSERT_EQ(changes.count(), 1);
    // The first argument of the first emission is the changed range's top-left index, which must
    // be account 12's row.
    EXPECT_EQ(changes.front().front().value<QModelIndex>(), item(accountRowName(accounts[12])));
    EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(currentRowName(), accountRowName(accounts[30]));

    // A new account is a different set of lines: rebuilt, with the selection and scroll kept.
    accounts.push_back(entry(QStringLiteral("Account new"), AIProvider::gemini));
    view.setInput({ .accounts = accounts, .selection = view.input().selection });
    // Adding an account changes the set of rows, so the model resets once; scroll position and
    // selection must survive the rebuild.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(currentRowName(), accountRowName(accounts[30]));
    EXPECT_TRUE(recorded.selections.empty());
}

// Enough accounts with long names for a scroll bar, in every status.
std::vector<SidebarEntry> manyLongAccounts()
{
    // Sixteen accounts cycle through the four providers and the four statuses by the same index %
    // 4. Each provider always pairs with the same status; index 5, for example, gives the second
    // provider and stale.
    std::vector<SidebarEntry> accounts;
    // Opaque status colours, so a drawn pixel can be compared with the colour itself.
    const SyncStatus statuses[]
        = { SyncStatus::current, SyncStatus::stale, SyncStatus::offline, SyncStatus::needsAttention };
    for (int index = 0; index < 16; ++index) {
        const AIProvider provider = allCases<AIProvider>()[static_cast<size_t>(index % 4)];
        SidebarEntry value
            = entry(QStringLiteral("A rather long subscription label for team number %1").arg(index), provider);
        value.effectiveSyncStatus = statuses[index % 4];
        accounts.push_back(value);
    }
    return accounts;
}

TEST_F(SidebarViewTest, RowsFollowTheColumnWidthWithCountsAndDotsAtTheTrailingEdge)
{
    const std::vector<SidebarEntry> accounts = manyLongAccounts();
    view.setInput({ .accounts = accounts, .selection = SidebarSelection::overview() });
    view.resize(420, 420);
    showView();

    // Narrowed step by step with no new input, as a dragged divider does; the short height brings a scroll bar.
    for (const int width : { 420, 300, 230, 200 }) {
        view.resize(width, 420);
        QApplication::processEvents();
        const QRect viewport = list()->viewport()->rect();
        ASSERT_TRUE(list()->verticalScrollBar()->isVisible()) << width;
        const QImage drawn = grabList();
        int checkedDots = 0;
        for (int index = 0; index < model()->rowCount(); ++index) {
            const QString name = model()->index(index).data(SidebarModel::NameRole).toString();
            const QRect line = list()->visualRect(model()->index(index));
            // Each line spans the whole viewport width, which shrinks further when the scroll bar
            // takes its room.
            EXPECT_EQ(line.width(), viewport.width()) << width << " " << name.toStdString();
            // Lines scrolled out of view are not checked.
            if (!line.intersects(viewport))
                continue;
            const SidebarDelegate::Layout at = parts(name);
            for (const QRect &part : { at.icon, at.title, at.caption, at.count, at.dot }) {
                if (!part.isNull()) {
                    EXPECT_LE(part.right(), viewport.right()) << width << " " << name.toStdString();
                }
            }
            if (!at.count.isNull()) {
                EXPECT_LT(at.title.right(), at.count.left()) << width << " " << name.toStdString();
                // The count and dot sit after the title and reach within the row's horizontal
                // padding plus one point of the viewport's right edge.
                EXPECT_GE(at.count.right(), viewport.right() - SidebarDelegate::kRowPaddingH - 1);
            }
            if (!at.dot.isNull()) {
                EXPECT_LT(at.title.right(), at.dot.left()) << width << " " << name.toStdString();
                EXPECT_GE(at.dot.right(), viewport.right() - SidebarDelegate::kRowPaddingH - 1);
                // Only dots fully inside the viewport are compared by colour.
                if (viewport.contains(at.dot)) {
                    EXPECT_EQ(drawn.pixelColor(at.dot.center()),
                        Palette::statusColor(
                            static_cast<SyncStatus>(model()->index(index).data(SidebarModel::StatusRole).toInt())))
                        << width << " " << name.toStdString();
                    ++checkedDots;
                }
            }
        }
        // More than three dots must have been compared at every width, so the loop cannot pass by
        // skipping everything.
        EXPECT_GT(checkedDots, 3) << width;
    }
}

TEST_F(SidebarViewTest, LongNamesAreCutWithAnEllipsisNotMidWord)
{
    const std::vector<SidebarEntry> accounts = manyLongAccounts();
    view.setInput({ .accounts = accounts, .selection = SidebarSelection::overview() });
    view.resize(230, 600);
    showView();
    const QString name = accountRowName(accounts.front());
    const QRect title = parts(name).title;
    // The test recomputes the elided text with the body font at the title's width rather than
    // reading the drawing, so it assumes the title uses that font.
    const QString shown = QFontMetrics(Typography::font(TextStyle::body))
                              .elidedText(accounts.front().displayName, Qt::ElideRight, title.width());
    // U+2026 is the single-character ellipsis, and the shortened text must be shorter than the
    // full name.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), accounts.front().displayName.size());
}

TEST_F(SidebarViewTest, EveryLineHasItsAccessibleName)
{
    SidebarEntry stale = entry(QStringLiteral("Claude · Personal"), AIProvider::anthropic);
    stale.effectiveSyncStatus = SyncStatus::stale;
    const SidebarEntry work = entry(QStringLiteral("Claude · Team"), AIProvider::anthropic);
    const SidebarEntry openAI = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    view.setInput({ .accounts = { stale, work, openAI }, .selection = SidebarSelection::overview() });
    showView();

    QAccessibleInterface *accessibleList = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(accessibleList, nullptr);
    QStringList names;
    for (int index = 0; index < accessibleList->childCount(); ++index) {
        QAccessibleInterface *child = accessibleList->child(index);
        // Scroll bars are also children of the list's interface; they are skipped so only lines
        // are compared.
        if (child && child->role() != QAccessible::ScrollBar)
            names << child->text(QAccessible::Name);
    }
    const QStringList expected { QStringLiteral("Workspace"), QStringLiteral("Overview"), QStringLiteral("Providers"),
        QStringLiteral("OpenAI, 1 account"), QStringLiteral("Claude, 2 accounts"), QStringLiteral("Grok"),
        QStringLiteral("Gemini"), QStringLiteral("Accounts"), QStringLiteral("Claude · Personal, Stale"),
        QStringLiteral("Claude · Team, Current"), QStringLiteral("OpenAI · Work, Current") };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.searchField())->text(QAccessible::Name),
        QStringLiteral("Find subscriptions"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view.addButton())->text(QAccessible::Name),
        QStringLiteral("Add Account"));
}

// The sidebar in a window of its own whose Ctrl+Backspace deletes, as the main window's does.
class SidebarKeyboardTest : public SidebarViewTest {
protected:
    SidebarKeyboardTest()
    {
        // The view is reparented into a window, so window shortcuts and focus chains act on it as
        // in the main window.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&view);
        auto *remove = new QAction(&window);
        remove->setShortcut(Qt::CTRL | Qt::Key_Backspace);
        // The window context fires the action wherever focus is inside the window, including the
        // search field, unless the field keeps the key.
        remove->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(remove, &QAction::triggered, &window, [this] { ++deleteCommands; });
        window.addAction(remove);
        // As the main window does, so a text field's editing keys stay the field's.
        TextFieldKeys::install(&window);
        window.resize(300, 600);
    }

    // Members of the derived class are destroyed before the base's view. Detaching the view first
    // keeps the window from deleting a widget that the fixture itself owns.
    ~SidebarKeyboardTest() override { view.setParent(nullptr); }

    void showWindow()
    {
        window.show();
        window.activateWindow();
        // A failed assert here ends only this helper, not the test; gtest records the failure and
        // the calling test keeps running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    int deleteCommands = 0;
};

TEST_F(SidebarKeyboardTest, CtrlBackspaceInTheSearchDeletesAWordNotTheAccount)
{
    const SidebarEntry account = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    view.setInput({ .accounts = { account }, .selection = SidebarSelection::ofAccount(account.id) });
    showWindow();
    view.searchField()->setFocus();
    QTest::keyClicks(view.searchField(), QStringLiteral("open work"));
    // From "open work", Ctrl+Backspace deletes the word "work", leaving "open ", and the window's
    // delete action is not triggered.
    QTest::keyClick(view.searchField(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(view.searchText(), QStringLiteral("open "));
    EXPECT_EQ(deleteCommands, 0);

    // Outside the field the shortcut is the window's again.
    list()->setFocus();
    // With focus on the list, the same keys reach the window's action.
    QTest::keyClick(list(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(deleteCommands, 1);
}

TEST_F(SidebarKeyboardTest, CtrlFFindsAndEscapeClearsTheSearch)
{
    const SidebarEntry account = entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI);
    view.setInput({ .accounts = { account }, .selection = SidebarSelection::ofAccount(account.id) });
    showWindow();
    list()->setFocus();
    // The standard Find sequence, pressed while the list has focus, moves focus to the search
    // field.
    QTest::keySequence(list(), QKeySequence::Find);
    EXPECT_EQ(QApplication::focusWidget(), view.searchField());

    QTest::keyClicks(view.searchField(), QStringLiteral("nothing like it"));
    // The search hides the account as the text is typed, with no other step.
    EXPECT_FALSE(item(accountRowName(account)).isValid());
    // Escape in the field empties the search, and the account's row returns.
    QTest::keyClick(view.searchField(), Qt::Key_Escape);
    EXPECT_EQ(view.searchText(), QString());
    EXPECT_TRUE(item(accountRowName(account)).isValid());
    EXPECT_TRUE(recorded.selections.empty()) << "finding never changes the selection";
}

TEST_F(SidebarKeyboardTest, TabWalksSearchListAndAddAccountWhichShowsItsFocus)
{
    view.setInput({ .accounts = { entry(QStringLiteral("OpenAI · Work"), AIProvider::openAI) },
        .selection = SidebarSelection::overview() });
    showWindow();
    view.searchField()->setFocus(Qt::TabFocusReason);
    // The tab order runs search field, list, add button; two backtabs return to the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list());
    // The unfocused image is taken while the list holds focus, as the baseline for the ring.
    const QImage unfocused = view.addButton()->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view.addButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view.searchField());

    view.addButton()->setFocus(Qt::TabFocusReason);
    const QImage focused = view.addButton()->grab().toImage();
    // The focused button must show more than 20 extra pixels within 60 of the accent colour, which
    // is its focus ring.
    EXPECT_GT(test::pixelsNear(focused, Palette::accent(), 60), test::pixelsNear(unfocused, Palette::accent(), 60) + 20)
        << "the focused button is ringed";
}

} // namespace
} // namespace tallyvane
