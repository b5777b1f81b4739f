#include "app/SaveFailureNotice.h"

#include "app/MainWindow.h"
#include "support/AppFixture.h"
#include "ui/shell/ContentView.h"
#include "workspace/MainWindowController.h"
#include "workspace/editor/AccountEditPlan.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

class SaveFailureNoticeTest : public test::AppFixture {
protected:
    QWidget window;
    SaveFailureNotice notice { *m_store, [this] { return &window; } };
};

TEST_F(SaveFailureNoticeTest, AFailedSaveIsShownOverTheWindowOneWarningAtATime)
{
    const auto account = addAccount(this->account(AIProvider::openAI).label(QStringLiteral("Work")));
    window.show();
    failSaves(true);
    account->setSyncMessage(QStringLiteral("Refresh completed"));
    QString first;
    ASSERT_FALSE(m_store->save(&first));

    QMessageBox *box = notice.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), QStringLiteral("Some changes could not be saved."));
    // What failed comes first, then what happens to the changes.
    EXPECT_EQ(box->informativeText(),
        QStringLiteral("The save was interrupted. They stay in Tallyvane and are tried again with the next save, at "
                       "the latest when you quit."));
    EXPECT_EQ(box->detailedText(), first);

    // A second failure while the warning is open updates it rather than stacking another.
    account->setLabel(QStringLiteral("Work, renamed"));
    ASSERT_FALSE(m_store->save());
    EXPECT_EQ(notice.box(), box);
    EXPECT_EQ(window.findChildren<QMessageBox *>().size(), 1);

    // Once read and closed, the next failure shows again.
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(notice.box(), nullptr);
    ASSERT_FALSE(m_store->save());
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_TRUE(notice.box()->isVisible());

    // A save that succeeds shows nothing.
    notice.box()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    failSaves(false);
    ASSERT_TRUE(m_store->save());
    EXPECT_EQ(notice.box(), nullptr);
}

// What the warning says becomes of what was not saved: changes stay in the app; an account whose removal was not saved
// has left the list, and is back at the next start unless a later save removes it.
TEST(SaveFailureNoticeText, SaysWhatBecomesOfChangedAndOfRemovedAccounts)
{
    const QString failed = QStringLiteral("The save was interrupted.");
    const struct {
        const char *name;
        QStringList removed;
        bool changed;
        QString text;
    } cases[] = {
        { "changes only", {}, true,
            QStringLiteral(
                "The save was interrupted. They stay in Tallyvane and are tried again with the next save, at "
                "the latest when you quit.") },
        { "one removal", { QStringLiteral("Old") }, false,
            QStringLiteral(
                "The save was interrupted. The removal of \u201COld\u201D is tried again with the next save, "
                "at the latest when you quit. If the removal still cannot be saved then, \u201COld\u201D is "
                "back in the list the next time Tallyvane starts.") },
        { "two removals", { QStringLiteral("Old"), QStringLiteral("Older") }, false,
            QStringLiteral(
                "The save was interrupted. The removal of \u201COld\u201D and \u201COlder\u201D is tried "
                "again with the next save, at the latest when you quit. If the removal still cannot be saved "
                "then, \u201COld\u201D and \u201COlder\u201D are back in the list the next time Tallyvane "
                "starts.") },
        { "a removal and changes", { QStringLiteral("Old") }, true,
            QStringLiteral("The save was interrupted. The other changes stay in Tallyvane and are tried again with the "
                           "next save, at the latest when you quit, as is the removal of \u201COld\u201D. If the "
                           "removal still cannot be saved then, \u201COld\u201D is back in the list the next time "
                           "Tallyvane starts.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveFailureNotice::informativeText(failed, c.removed, c.changed).toStdString(), c.text.toStdString());
    }
}

// A failed save the user is looking at is told once, by its own message: the editor's Save, the wizard's new account.
// The warning is for saves nobody is looking at, and says what is true for them.
TEST_F(SaveFailureNoticeTest, AFailedSaveTheUserIsLookingAtIsToldOnlyByItsOwnMessage)
{
    addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    m_settings->setOnboardingCompleted(true);
    MainWindow main(*m_store, *m_settings, m_clock, m_notifier, {});
    main.activate();
    failSaves(true);

    main.controller().windowState().setEditorState(EditorState::forNewAccount());
    QDialog *editor = main.contentView()->editorSheet();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("accountLabelField"))->setText(QStringLiteral("Second"));
    editor->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_EQ(
        editor->findChild<QLabel *>(QStringLiteral("errorMessage"))->text(), AccountEditPlan::kNotSavedLocallyMessage);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(notice.box(), nullptr);
    editor->reject();

    OnboardingDraft draft;
    draft.label = QStringLiteral("Third");
    EXPECT_FALSE(main.controller().createOnboardingAccount(draft));
    EXPECT_EQ(notice.box(), nullptr);
    EXPECT_EQ(m_store->accounts().size(), 1u);

    // A refresh's outcome: it stays pending, as the warning says.
    m_store->accounts().front()->setSyncMessage(QStringLiteral("Refresh completed"));
    EXPECT_FALSE(m_store->save());
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_EQ(notice.box()->informativeText(), SaveFailureNotice::informativeText(notice.box()->detailedText()));
    EXPECT_TRUE(m_store->hasChanges(*m_store->accounts().front()));
    notice.box()->close();
    failSaves(false);
}

// While the editor or the wizard watches its own account's save, another account that the same save left unsaved is
// told by the warning, once: the editor's and the wizard's messages speak only of their own account.
TEST_F(SaveFailureNoticeTest, AnotherAccountLeftUnsavedByASaveTheUserIsLookingAtIsTold)
{
    const auto work = addAccount(account(AIProvider::openAI).label(QStringLiteral("Work")));
    const auto blocked = addAccount(account(AIProvider::anthropic).label(QStringLiteral("Blocked")));
    ASSERT_TRUE(refuseChangesOfAccount(QStringLiteral("Blocked")));
    blocked->setSyncMessage(QStringLiteral("Refresh completed"));
    m_settings->setOnboardingCompleted(true);
    MainWindow main(*m_store, *m_settings, m_clock, m_notifier, {});
    main.activate();
    window.show();

    main.controller().windowState().setEditorState(EditorState::forAccount(work->id()));
    QDialog *editor = main.contentView()->editorSheet();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    auto *label = editor->findChild<QLineEdit *>(QStringLiteral("accountLabelField"));
    label->setFocus();
    label->end(false);
    QTest::keyClicks(label, QStringLiteral(", renamed"));
    editor->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("errorMessage"))->text().toStdString(), "");
    ASSERT_NE(reopened(work->id()), nullptr);
    EXPECT_EQ(reopened(work->id())->label(), QStringLiteral("Work, renamed"));
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_TRUE(notice.box()->detailedText().contains(QStringLiteral("Blocked")))
        << notice.box()->detailedText().toStdString();
    EXPECT_FALSE(notice.box()->detailedText().contains(QStringLiteral("Work")));
    EXPECT_EQ(window.findChildren<QMessageBox *>().size(), 1);
    notice.box()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(notice.box(), nullptr);

    OnboardingDraft draft;
    draft.label = QStringLiteral("Third");
    ASSERT_TRUE(main.controller().createOnboardingAccount(draft));
    ASSERT_NE(notice.box(), nullptr);
    EXPECT_TRUE(notice.box()->detailedText().contains(QStringLiteral("Blocked")));
    EXPECT_TRUE(m_store->hasChanges(*blocked));
    notice.box()->close();
}

} // namespace
} // namespace tallyvane
