#include "app/SaveFailureNotice.h"

#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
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
    EXPECT_EQ(box->informativeText(), QStringLiteral("They stay in Tallyvane and are saved again with the next save."));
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

} // namespace
} // namespace tallyvane
