// Pictures of every wizard page (and of the connection page in each mode) for a person to look at.
#include "platform/UserSettings.h"
#include "support/FixedClock.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "ui/theme/Palette.h"
#include "workspace/onboarding/OnboardingDraftStore.h"

#include "ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tallyvane {
namespace {

// A fixed instant shared by the clock, the saved draft and the reset date, so every run draws the
// same times and the pictures can be compared from run to run.
constexpr Instant kNow = 762523200.0;

// Pictures go under the test build folder when the build defines QT_TESTCASE_BUILDDIR, and
// otherwise under a "gallery" folder in the working directory.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

// Each call must follow the one before it: the provider has to be chosen before the first next()
// leaves that page, and the label "Team" differs from the context's one existing label.
void toConnection(OnboardingSession &session, AIProvider provider)
{
    session.startSetup();
    session.selectProvider(provider);
    session.next();
    session.setLabel(QStringLiteral("Team"));
    session.next();
}

// The file name is also turned into the test's name; savedDraft asks for a draft to be stored
// before the dialog is built.
struct GalleryCase {
    const char *file;
    std::function<void(OnboardingSession &)> arrange;
    bool savedDraft = false;
};

// gtest calls this to name a failing parameter, so the report shows the file name instead of the
// struct's raw bytes.
void PrintTo(const GalleryCase &c, std::ostream *os)
{
    *os << c.file;
}

class OnboardingGallery : public ::testing::TestWithParam<GalleryCase> { };

TEST_P(OnboardingGallery, RendersThePage)
{
    const GalleryCase &c = GetParam();
    // A fresh temporary folder per case, so a draft saved for one picture never shows up in
    // another.
    QTemporaryDir directory;
    UserSettings settings(directory.filePath(QStringLiteral("settings.ini")));
    if (c.savedDraft) {
        OnboardingFields fields = OnboardingFields::initial(kNow);
        fields.label = QStringLiteral("Claude · Work");
        // Saved before the dialog is constructed, so the dialog finds the draft in the settings it
        // is given.
        OnboardingDraftStore(settings).save(OnboardingSavedDraft::of(fields, OnboardingPage::connection));
    }
    // Account creation always reports success and the other callbacks are left empty, so no step
    // can stop on an outside answer.
    OnboardingSession::Callbacks callbacks { .onCreateAccount = [](const OnboardingDraft &, QString &) { return true; },
        .onExploreSample = {},
        .onFinish = {},
        .dismiss = {} };
    OnboardingSession::Context context { .existingLabels = { QStringLiteral("Claude · Work") },
        .labelExists = {},
        .clock = std::make_shared<FixedClock>(kNow),
        .connector = ConnectionTest::openAIConnector() };
    OnboardingDialog dialog(settings, callbacks, context,
        OnboardingDialog::Options { .reduceMotion = true, .clipboard = nullptr, .mayDismiss = {} });
    dialog.show();
    // The steps run after show() so they act on the live dialog, not on one that has not been laid
    // out.
    c.arrange(dialog.session());
    // The session defers its view update by one turn of the event loop; without this the grab
    // could picture the page before the steps.
    QCoreApplication::processEvents();
    const QImage image = dialog.grab().toImage();

    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // The image is in device pixels: on a screen with a ratio of 2 it must be twice kWidth wide.
    EXPECT_EQ(image.width(), OnboardingDialog::kWidth * image.devicePixelRatio());
    // More than one pixel in fifty must differ from the material colour; an 800 by 600 picture
    // would need over 9600 such pixels.
    EXPECT_GT(test::inkPixels(image, Palette::material()), image.width() * image.height() / 50)
        << "the page is not blank";

    // The connection page scrolls in the window; its whole length is pictured as well, to be looked at end to end.
    if (dialog.session().page() == OnboardingPage::connection) {
        // The scrolled content is grabbed by itself because a grab of it renders its whole height,
        // not only what the window shows.
        auto *content = dialog.findChild<QWidget *>(QStringLiteral("connectionContent"));
        ASSERT_NE(content, nullptr);
        // For example "onboarding_connection_manual.png" becomes
        // "onboarding_connection_manual_whole.png".
        const QString whole = QString::fromLatin1(c.file).replace(QStringLiteral(".png"), QStringLiteral("_whole.png"));
        ASSERT_TRUE(content->grab().toImage().save(QDir(galleryFolder()).filePath(whole), "PNG"));
    }
}

// Each case's test name is its file name up to the first dot, so "onboarding_welcome.png" runs as
// "onboarding_welcome".
INSTANTIATE_TEST_SUITE_P(Pages, OnboardingGallery,
    ::testing::Values(GalleryCase { "onboarding_welcome.png", [](OnboardingSession &) {} },
        GalleryCase { "onboarding_welcome_saved.png", [](OnboardingSession &) {}, true },
        GalleryCase { "onboarding_provider.png",
            [](OnboardingSession &s) {
                s.startSetup();
                s.selectProvider(AIProvider::anthropic);
            } },
        GalleryCase { "onboarding_name.png",
            [](OnboardingSession &s) {
                s.startSetup();
                s.selectProvider(AIProvider::anthropic);
                s.next();
                // A label that matches the context's existing label except for letter case.
                s.setLabel(QStringLiteral("claude · work"));
                s.next();
            } },
        GalleryCase {
            "onboarding_connection_sample.png", [](OnboardingSession &s) { toConnection(s, AIProvider::openAI); } },
        GalleryCase { "onboarding_connection_manual.png",
            [](OnboardingSession &s) {
                toConnection(s, AIProvider::anthropic);
                // The values here include a weekly amount of 520 against a limit of 500 and a
                // reset time one hour before kNow.
                s.selectConnectionMode(ConnectionMode::manual);
                s.setManualText(OnboardingFocusField::shortUsed, QStringLiteral("30"));
                s.setManualText(OnboardingFocusField::shortLimit, QStringLiteral("100"));
                s.setManualText(OnboardingFocusField::weeklyUsed, QStringLiteral("520"));
                s.setManualText(OnboardingFocusField::weeklyLimit, QStringLiteral("500"));
                s.setResetMode(OnboardingSession::Window::current, OnboardingResetMode::setTime);
                s.setResetDate(OnboardingSession::Window::current, kNow - 3600);
            } },
        GalleryCase { "onboarding_connection_key.png",
            [](OnboardingSession &s) {
                toConnection(s, AIProvider::openAI);
                s.selectConnectionMode(ConnectionMode::apiKey);
                // The key is set and next() is called before the grab, so the picture shows the
                // page the dialog is on after that step.
                s.setApiKey(QStringLiteral("sk-admin-0123456789"));
                s.next();
            } },
        GalleryCase { "onboarding_connection_browser.png",
            [](OnboardingSession &s) {
                toConnection(s, AIProvider::gemini);
                s.selectConnectionMode(ConnectionMode::browser);
                s.next();
            } },
        GalleryCase { "onboarding_ready.png",
            [](OnboardingSession &s) {
                toConnection(s, AIProvider::xAI);
                // The label is replaced after the connection page is reached, and the next step
                // leads on from there.
                s.setLabel(QStringLiteral("Grok · Personal"));
                s.next();
            } }),
    [](const auto &info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

} // namespace
} // namespace tallyvane
