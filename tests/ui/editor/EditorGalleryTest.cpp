// Renders the account editor in each of its modes into PNGs under the build folder's gallery/, so the sheet can be
// reviewed by eye.
#include "ui/editor/AccountEditorDialog.h"

#include "support/AppFixture.h"
#include "ui/components/CollapsibleGroup.h"
#include "workspace/UrlOpener.h"
#include "workspace/editor/AccountEditorSession.h"

#include <QDir>
#include <QScrollArea>
#include <algorithm>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Fixed fixture time, so the manual weekly reset set below always lands the same distance from
// "now" and the PNGs stay stable between runs.
constexpr Instant kNow = test::AppFixture::kNow;

// Uses the test build folder when Qt's test macro defines it; otherwise falls back to a gallery
// folder under the process's working directory. It is called both for mkpath and for the file
// path, so both calls resolve to the same folder.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

// Swallows every open request, so the browser case can reach the provider-page-opened state
// without launching anything.
class NoUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &) override { }
};

// One rendered sheet: name becomes the PNG suffix, existing means an account is saved before the
// dialog opens (edit mode), and expanded means every collapsible group is opened and the form is
// saved before grabbing.
struct GalleryCase {
    const char *name;
    AIProvider provider;
    ConnectionMode mode;
    bool existing;
    bool expanded;
};

class EditorGallery : public test::AppFixture, public ::testing::WithParamInterface<GalleryCase> { };

TEST_P(EditorGallery, RendersTheSheet)
{
    const GalleryCase &c = GetParam();
    const auto &store = m_store;
    UserSettings &settings = *m_settings;
    std::optional<QUuid> id;
    // An existing case inserts and saves an account first, so the session opens on its id. New
    // cases leave id empty, which opens the add flow.
    if (c.existing) {
        ProviderAccount::Parameters parameters;
        parameters.provider = c.provider;
        parameters.label = QStringLiteral("Work");
        parameters.accountKind = AccountKind::api;
        parameters.connectionMode = c.mode;
        parameters.sampleDataEnabled = false;
        parameters.createdAt = m_clock->now();
        const auto account = ProviderAccount::create(parameters);
        store->insert(account);
        // Stops before building the dialog if the store cannot persist, since the session would
        // then open on an account that was never saved.
        ASSERT_TRUE(store->save());
        id = account->id();
    }
    // The dialog owns the session, built over the shared store, settings, clock, the optional id,
    // the silent opener and the OpenAI connection test.
    AccountEditorDialog dialog(std::make_unique<AccountEditorSession>(
        *store, settings, m_clock, id, std::make_shared<NoUrlOpener>(), ConnectionTest::openAIConnector()));
    // New accounts are driven as a user would: pick the provider, then open the provider page for
    // browser or pick the second tile for the other non-mock modes. Mock is left at the default
    // tile.
    if (!c.existing) {
        dialog.session().chooseProvider(c.provider);
        if (c.mode == ConnectionMode::browser)
            dialog.session().openProviderAuth();
        else if (c.mode != ConnectionMode::mock)
            dialog.session().chooseSecondTile();
    }
    // Manual mode shows 42.5 of 60.0 used and a weekly reset three days out: 3 × 86400 = 259200 s
    // after kNow.
    if (c.mode == ConnectionMode::manual) {
        dialog.session().edit([](EditorForm &form) {
            form.manualShortLimit = QStringLiteral("60.0");
            form.manualShortUsed = QStringLiteral("42.5");
            form.manualWeeklyHasReset = true;
            form.manualWeeklyReset = kNow + 86400.0 * 3;
        });
    }
    // Opens every group so hidden details render, fills two agent budget rows (the second with
    // trailing empty fields), then saves so the sheet shows the state after saving.
    if (c.expanded) {
        for (auto *group : dialog.findChildren<CollapsibleGroup *>())
            group->setExpanded(true);
        dialog.session().edit([](EditorForm &form) {
            form.agentBudgetText = QStringLiteral("Docs agent|tokens|1200.0|5000.0\nRelay|credits|1.0|10.0||");
        });
        dialog.session().save();
    }
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("editorScroll"));
    ASSERT_TRUE(scroll);
    // Showing first lays out the dialog, so the viewport and dialog heights read next are real.
    dialog.show();
    const int contentHeight = scroll->widget()->sizeHint().height();
    // Grows the dialog by the content's excess over the viewport so nothing scrolls. For example,
    // content 900, dialog 600 and viewport 500 give a height of 900 + 100 = 1000.
    dialog.resize(AccountEditorDialog::kIdealWidth, contentHeight + dialog.height() - scroll->viewport()->height());
    const QImage image = dialog.grab().toImage();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    EXPECT_TRUE(image.save(
        galleryFolder() + QStringLiteral("/editor-") + QString::fromLatin1(c.name) + QStringLiteral(".png")));
}

// Five sheets, covering the sample, manual, API-key and provider-page flows plus one existing,
// expanded manual account.
INSTANTIATE_TEST_SUITE_P(Modes, EditorGallery,
    ::testing::Values(GalleryCase { "new-sample", AIProvider::openAI, ConnectionMode::mock, false, false },
        GalleryCase { "manual", AIProvider::anthropic, ConnectionMode::manual, false, false },
        GalleryCase { "api-key", AIProvider::openAI, ConnectionMode::apiKey, true, false },
        GalleryCase { "provider-page", AIProvider::gemini, ConnectionMode::browser, false, false },
        GalleryCase { "details-and-error", AIProvider::xAI, ConnectionMode::manual, true, true }),
    [](const auto &info) {
        // gtest parameter names accept only letters, digits and underscores, so "new-sample"
        // becomes "new_sample"; the PNG file keeps the hyphenated name.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace tallyvane
