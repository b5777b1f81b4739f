// Renders the account page once per connection mode into PNGs under the build folder's gallery/, so its look can
// be reviewed by eye.
#include "ui/monitoring/AccountDetailView.h"

#include "ui/UiTestSupport.h"
#include "ui/monitoring/AccountFixtures.h"

#include "domain/MockDataFactory.h"
#include "ui/monitoring/AccountDetailRules.h"
#include "ui/shell/DetailRoute.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

using test::dailyPoints;
using test::kDaySeconds;
using test::kPageNow;
using test::pageAccount;
using test::pageSnapshot;
using test::pageWindow;

// Every gallery image has this width; the page's height is measured afterwards from its content at
// this width.
constexpr int kPageWidth = 1180;

// Writes beside the test build when Qt's test build folder is defined, otherwise under the current
// working directory; both tests below save into this folder.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

// A mock-mode account holding the factory's sample snapshot at kPageNow, refreshed five minutes
// earlier and marked current. A refused snapshot fails the test through EXPECT_TRUE, but the
// account is still returned and rendered.
std::shared_ptr<ProviderAccount> sampleAccount()
{
    auto account = pageAccount(AIProvider::anthropic, ConnectionMode::mock);
    account->setLabel(QStringLiteral("Claude · Personal"));
    account->setPlanName(QStringLiteral("Consumer subscription"));
    account->setAgentRosterText(QStringLiteral("Researcher, Reviewer"));
    EXPECT_TRUE(account->setSnapshot(MockDataFactory::snapshot(account->id(), AIProvider::anthropic, kPageNow)));
    account->setLastRefreshAt(kPageNow - 300);
    account->setSyncStatus(SyncStatus::current);
    account->setSyncMessage(QStringLiteral("Sample snapshot loaded locally"));
    return account;
}

// A manual account with a single billing window at 82 of 100 credits, resetting nine days after
// kPageNow, plus two daily series and one note.
std::shared_ptr<ProviderAccount> manualAccount()
{
    UsageWindow credits
        = pageWindow(QStringLiteral("Monthly credits"), UsageHorizon::billing, 82, 100, UsageUnit::credits);
    credits.resetAt = kPageNow + 9 * kDaySeconds;
    const UsageSnapshot snapshot = pageSnapshot(UsageSource::manual, { credits }, dailyPoints(UsageUnit::credits),
        dailyPoints(UsageUnit::credits, 40), { QStringLiteral("Only one manual window is configured.") });
    auto account = pageAccount(AIProvider::xAI, ConnectionMode::manual, snapshot);
    account->setLabel(QStringLiteral("Grok · Labs"));
    account->setIdentityDetail(QStringLiteral("labs@example.com"));
    account->setSyncMessage(QStringLiteral("Manual limits saved"));
    return account;
}

// An API-key account with three windows of different horizons. The monthly spend window has no
// limit, so the page shows a limitless window beside two limited ones. It also carries metadata
// captured two days before kPageNow.
std::shared_ptr<ProviderAccount> officialAccount()
{
    UsageWindow requests = pageWindow(QStringLiteral("Requests per minute"), UsageHorizon::shortTerm, 420, 500);
    requests.resetAt = kPageNow + 40;
    UsageWindow tokens
        = pageWindow(QStringLiteral("Tokens this week"), UsageHorizon::weekly, 1.2e6, 5e6, UsageUnit::tokens);
    UsageWindow spend = pageWindow(
        QStringLiteral("Spend this month"), UsageHorizon::billing, 84.321, std::nullopt, UsageUnit::dollars);
    const UsageSnapshot snapshot = pageSnapshot(UsageSource::officialAPI, { requests, tokens, spend },
        dailyPoints(UsageUnit::requests, 300), dailyPoints(UsageUnit::dollars, 20));
    auto account = pageAccount(AIProvider::openAI, ConnectionMode::apiKey, snapshot);
    account->setLabel(QStringLiteral("OpenAI · Work API"));
    account->setAccountKind(AccountKind::api);
    account->setModelScope(QStringLiteral("gpt-4o, o3"));
    ProviderConnectionMetadata metadata;
    metadata.displayName = QStringLiteral("Platform project");
    metadata.sourceDescription = QStringLiteral("OpenAI organization usage and costs endpoints");
    metadata.capturedAt = kPageNow - 2 * kDaySeconds;
    EXPECT_TRUE(account->setDetectedMetadata(metadata));
    return account;
}

// An API-key account with no snapshot; its case below also sets refreshing, so the page is drawn
// empty while a refresh runs.
std::shared_ptr<ProviderAccount> keyWithoutSnapshot()
{
    auto account = pageAccount(AIProvider::gemini, ConnectionMode::apiKey);
    account->setLabel(QStringLiteral("Gemini key"));
    return account;
}

// A browser-mode account with no snapshot.
std::shared_ptr<ProviderAccount> providerPage()
{
    auto account = pageAccount(AIProvider::openAI, ConnectionMode::browser);
    account->setLabel(QStringLiteral("ChatGPT page"));
    return account;
}

// One gallery image: the file name also gives the test's name, and make builds a fresh account for
// each run.
struct PageCase {
    const char *file;
    std::function<std::shared_ptr<ProviderAccount>()> make;
    bool refreshing = false;
};

class AccountPageGallery : public ::testing::TestWithParam<PageCase> { };

TEST_P(AccountPageGallery, RendersThePage)
{
    const PageCase &c = GetParam();
    const auto account = c.make();
    // The page is built from the rules' input at the fixed kPageNow, so relative times read the
    // same in every image.
    AccountDetailView page(AccountDetailRules::input(*account, c.refreshing, kPageNow), {});
    // Lets show() lay out and polish the page without a window appearing on screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(kPageWidth, 600);
    // A first show at 600 px high lets the layouts settle before the content's height is measured.
    page.show();
    QApplication::processEvents();
    // The whole column, not only what the scroll area shows.
    QWidget *content = page.scrollArea()->widget();
    // A result of zero or less means the content gives no height-for-width answer, and its size
    // hint's height is taken instead.
    page.resize(kPageWidth,
        content->heightForWidth(kPageWidth) > 0 ? content->heightForWidth(kPageWidth) : content->sizeHint().height());
    // Applies the new size before the page is grabbed.
    QApplication::processEvents();
    const QImage image = test::render(&page);

    // mkpath also succeeds when the folder already exists, so repeated runs overwrite the same
    // images.
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // More than 1% of the pixels must differ from the window background, so a blank page fails;
    // for example, a 1180 × 1024 image needs over 12,083 such pixels.
    EXPECT_GT(test::inkPixels(image, Palette::windowBackground()), image.width() * image.height() / 100);
}

INSTANTIATE_TEST_SUITE_P(AccountPage, AccountPageGallery,
    ::testing::Values(PageCase { "account_page_mock.png", sampleAccount },
        PageCase { "account_page_manual.png", manualAccount }, PageCase { "account_page_api_key.png", officialAccount },
        PageCase { "account_page_api_key_refreshing_empty.png", keyWithoutSnapshot, true },
        PageCase { "account_page_browser.png", providerPage }),
    [](const ::testing::TestParamInfo<PageCase> &info) {
        // The case's file name minus its four-character ".png" ending names the test, e.g.
        // account_page_mock; gtest accepts only letters, digits and underscores in these names.
        QString name = QString::fromLatin1(info.param.file);
        name.chop(4);
        return name.toStdString();
    });

// The detail column's card for a selected account that no longer exists, padded as the window shows it.
TEST(AccountPageGallery, RendersTheUnavailableCard)
{
    // The card sits inside a column padded by 28 px on each side, so the image matches its place
    // in the window; the column owns the layout and the card.
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(28, 28, 28, 28);
    // backs counts calls of the card's action callback. Nothing clicks here; the test only checks
    // that an action part is shown.
    int backs = 0;
    auto *card = new EmptyStateCard(DetailRoute::unavailableCard(), { [&backs] { ++backs; } });
    layout->addWidget(card);
    column.resize(820, 320);
    const QImage image = test::render(&column);
    EXPECT_TRUE(test::shown(card, QStringLiteral("action")));

    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(QStringLiteral("account_unavailable.png"));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // Same 1% ink check as the page images: at 820 × 320, over 2,624 pixels must differ from the
    // background.
    EXPECT_GT(test::inkPixels(image, Palette::windowBackground()), image.width() * image.height() / 100);
}

} // namespace
} // namespace tallyvane
