/*
 * Tests what the store and its warnings report when the store file cannot be written. It covers
 * the reason a probe reads at start-up, the reason kept for each account a failed save left
 * pending, and the sentences of the quit box and the save-failure warning. makeStoreReadOnly
 * switches the file back and forth. A failed save leaves changes and removals pending until a save
 * on a writable file clears them.
 */
#include "app/QuitPath.h"

#include "app/SaveFailureNotice.h"
#include "app/StoreSetup.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// The reason text as the store reports it. It serves both as an expected value and as input to
// unsavedSentence.
const QString kReadOnly = QStringLiteral("attempt to write a readonly database");

class ReadOnlyStoreTest : public test::AppFixture { };

TEST_F(ReadOnlyStoreTest, AStoreThatCannotBeWrittenIsNamedWithItsReasonAtStartUp)
{
    // A writable store has no reason, and so no start-up details to show.
    EXPECT_EQ(m_store->unwritableReason(), QString());
    EXPECT_EQ(StoreSetup::unwritableDetails(*m_store), QString());

    makeStoreReadOnly(true);
    EXPECT_EQ(m_store->unwritableReason(), kReadOnly);
    // The details quote the store's path in curly quotes and put the reason in parentheses.
    EXPECT_EQ(StoreSetup::unwritableDetails(*m_store),
        QStringLiteral("\u201C%1\u201D cannot be written (attempt to write a readonly database). Accounts and changes "
                       "you make now are not kept after you quit.")
            .arg(m_store->path()));

    // The probe writes nothing and leaves no transaction open: once writable, a save goes through.
    makeStoreReadOnly(false);
    // Once the file is writable again the probe finds no reason, and the account added next is
    // found on reopening.
    EXPECT_EQ(m_store->unwritableReason(), QString());
    addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    EXPECT_EQ(reopenedAccounts().size(), 1u);
}

TEST_F(ReadOnlyStoreTest, EachAccountNotWrittenKeepsTheReasonUntilASaveWritesIt)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    const auto old = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Old")));
    const auto lab = addAccount(account(AIProvider::gemini).label(QStringLiteral("Lab")));
    makeStoreReadOnly(true);
    work->setSyncMessage(QStringLiteral("Refresh completed"));
    m_store->remove(old);
    QString description;
    EXPECT_FALSE(m_store->save(&description));
    // The description wraps the same reason in parentheses.
    EXPECT_EQ(description, QStringLiteral("The accounts could not be saved (attempt to write a readonly database)."));

    EXPECT_EQ(m_store->saveFailureReason(*work), kReadOnly);
    EXPECT_EQ(m_store->saveFailureReason(*old), kReadOnly);
    // Lab had nothing pending, so the failed save gives it no reason.
    EXPECT_EQ(m_store->saveFailureReason(*lab), QString()) << "nothing of it was pending";
    // The removal stays pending, and Old is listed once.
    const auto removals = m_store->pendingRemovals();
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals.front(), old);

    makeStoreReadOnly(false);
    ASSERT_TRUE(m_store->save());
    EXPECT_EQ(m_store->saveFailureReason(*work), QString());
    EXPECT_TRUE(m_store->pendingRemovals().empty());
    // 3 accounts added and Old's removal now written leaves 2 in the file: Work and Lab.
    EXPECT_EQ(reopenedAccounts().size(), 2u);
}

TEST(QuitPathSentence, NamesTheChangedAndTheRemovedAccountsAndTheReason)
{
    // Changed accounts come before removed ones, joined with "and". The reason appears in
    // parentheses only when it is not empty, and with no names the sentence falls back to "The
    // changes".
    const struct {
        QStringList changed;
        QStringList removed;
        QString reason;
        QString sentence;
    } cases[] = {
        { { "Work", "Team" }, {}, {},
            QStringLiteral("The changes to \u201CWork\u201D and \u201CTeam\u201D could not be saved.") },
        { {}, { "Old" }, kReadOnly,
            QStringLiteral(
                "The removal of \u201COld\u201D could not be saved (attempt to write a readonly database).") },
        { { "Work" }, { "Old", "Older" }, kReadOnly,
            QStringLiteral("The changes to \u201CWork\u201D and the removal of \u201COld\u201D and \u201COlder\u201D "
                           "could not be saved (attempt to write a readonly database).") },
        { {}, {}, {}, QStringLiteral("The changes could not be saved.") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuitPath::unsavedSentence(c.changed, c.removed, c.reason), c.sentence);
}

TEST_F(ReadOnlyStoreTest, AtQuitTheBoxNamesTheRemovedAccountAndTheReason)
{
    const auto old = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Old")));
    addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    QWidget window;
    window.show();
    int ended = 0;
    // The end callback only counts, so a quit that really ends shows up in `ended`.
    QuitPath quitPath(
        *m_store, [&window] { return &window; }, [&ended] { ++ended; });
    makeStoreReadOnly(true);
    m_store->remove(old);
    // Old's removal is pending on a read-only store, so the quit opens the box and does not end.
    quitPath.quit(&window);
    ASSERT_NE(quitPath.box(), nullptr);
    EXPECT_EQ(quitPath.box()->text(),
        QStringLiteral("The removal of \u201COld\u201D could not be saved (attempt to write a readonly database)."));
    EXPECT_EQ(ended, 0);
    // Closing the box and flushing deferred deletes disposes of it before the local quit path and
    // window are destroyed.
    quitPath.box()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A deleted account has left the list already: the warning says that it is back at the next start should its removal
// not be saved by then, and that other changes stay.
TEST_F(ReadOnlyStoreTest, TheWarningOfAFailedSaveSaysWhyAndWhatBecomesOfARemovedAccount)
{
    const auto old = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Old")));
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    QWidget window;
    window.show();
    const SaveFailureNotice notice(*m_store, [&window] { return &window; });
    makeStoreReadOnly(true);
    m_store->remove(old);
    // With no quit involved, the failed save alone opens the notice.
    EXPECT_FALSE(m_store->save());
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_EQ(notice.box()->informativeText(),
        QStringLiteral("The accounts could not be saved (attempt to write a readonly database). The removal of "
                       "\u201COld\u201D is tried again with the next save, at the latest when you quit. If the removal "
                       "still cannot be saved then, \u201COld\u201D is back in the list the next time Tallyvane "
                       "starts."));

    // A change to an account in the list joins it while the warning is open.
    work->setSyncMessage(QStringLiteral("Refresh completed"));
    // The same box is updated. With a change joining the removal, the text turns from removal-only
    // to the other changes "as is the removal".
    EXPECT_FALSE(m_store->save());
    EXPECT_EQ(notice.box()->informativeText(),
        QStringLiteral("The accounts could not be saved (attempt to write a readonly database). The other changes "
                       "stay in Tallyvane and are tried again with the next save, at the latest when you quit, as is "
                       "the removal of \u201COld\u201D. If the removal still cannot be saved then, \u201COld\u201D is "
                       "back in the list the next time Tallyvane starts."));
    notice.box()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tallyvane
