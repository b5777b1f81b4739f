#include "ui/shell/SettingsView.h"
#include "ui/shell/SettingsWindow.h"

#include "platform/UserSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
        : settings(directory.filePath(QStringLiteral("settings.ini")))
        , window(settings, [this](const QUrl &url) { openedUrls.push_back(url); })
    {
    }

    template <typename T> T *child(const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    bool intervalShown() const { return !child<QWidget>("refreshIntervalRow")->isHidden(); }

    QTemporaryDir directory;
    UserSettings settings;
    std::vector<QUrl> openedUrls;
    SettingsWindow window;
};

TEST_F(SettingsWindowTest, FreshInstallationShowsTheDefaultsAndWritesNothing)
{
    EXPECT_TRUE(child<QCheckBox>("useSampleDataToggle")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoRefreshToggle")->isChecked());
    EXPECT_FALSE(intervalShown());
    EXPECT_FALSE(child<QCheckBox>("notificationsToggle")->isChecked());
    for (const QString &key : { UserSettings::kUseSampleDataByDefault, UserSettings::kAutoRefreshEnabled,
             UserSettings::kAutoRefreshMinutes, UserSettings::kThresholdNotificationsEnabled })
        EXPECT_FALSE(settings.contains(key)) << key.toStdString();

    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_TRUE(intervalShown());
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentText(), QStringLiteral("Every 30 minutes"));
    EXPECT_EQ(settings.boolValue(UserSettings::kAutoRefreshEnabled), true);
}

TEST_F(SettingsWindowTest, IntervalPickerFollowsTheToggleAndKeepsTheStoredInterval)
{
    child<QCheckBox>("autoRefreshToggle")->click();
    auto *picker = child<QComboBox>("refreshIntervalPicker");
    QStringList titles;
    for (int index = 0; index < picker->count(); ++index)
        titles << picker->itemText(index);
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("Every 15 minutes"), QStringLiteral("Every 30 minutes"), QStringLiteral("Every hour") }));

    picker->setCurrentIndex(2);
    emit picker->activated(2);
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 60);

    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_FALSE(intervalShown());
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 60);
    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_TRUE(intervalShown());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Every hour"));
}

TEST_F(SettingsWindowTest, TogglesWriteTheirKeysAndOutsideChangesShowHere)
{
    child<QCheckBox>("useSampleDataToggle")->click();
    child<QCheckBox>("notificationsToggle")->click();
    EXPECT_EQ(settings.boolValue(UserSettings::kUseSampleDataByDefault), false);
    EXPECT_EQ(settings.boolValue(UserSettings::kThresholdNotificationsEnabled), true);

    settings.setAutoRefreshEnabled(true);
    settings.setAutoRefreshMinutes(15);
    EXPECT_TRUE(child<QCheckBox>("autoRefreshToggle")->isChecked());
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentText(), QStringLiteral("Every 15 minutes"));

    // A value no choice stands for is shown as no choice, and left as stored.
    settings.setAutoRefreshMinutes(45);
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentIndex(), -1);
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 45);
}

TEST_F(SettingsWindowTest, FixedTextsAndTheMakerLink)
{
    struct TextCase {
        const char *name;
        QString text;
    };
    const std::vector<TextCase> cases {
        { "demoAndPrivacySectionTitle", QStringLiteral("Demo and privacy") },
        { "operatorRefreshSectionTitle", QStringLiteral("Operator refresh") },
        { "providerSupportSectionTitle", QStringLiteral("Provider support") },
        { "aboutSectionTitle", QStringLiteral("About") },
        { "privacyNote",
            QStringLiteral("Sample data never contacts a provider. Credentials are stored in Keychain; the local store "
                           "keeps only non-secret account metadata and snapshots.") },
        { "notificationsNote",
            QStringLiteral("Notifications are opt-in and fire once when a refreshed account crosses into Action "
                           "needed. They require the desktop's notification service and work while the tracker is "
                           "running.") },
        { "scrapingNote",
            QStringLiteral("The app does not scrape provider websites, reuse browser cookies, or copy session tokens. "
                           "Unsupported fields are shown as unavailable, never as zero.") },
        { "aboutNote",
            QStringLiteral("A Brindlecote product for calm, local-first monitoring across independent AI "
                           "subscriptions.") },
    };
    for (const TextCase &textCase : cases)
        EXPECT_EQ(child<QLabel>(textCase.name)->text(), textCase.text) << textCase.name;

    const std::vector<std::tuple<const char *, QString, QString>> rows {
        { "supportRow.openai", QStringLiteral("OpenAI Platform"),
            QStringLiteral("Official API key · usage, limits, and costs") },
        { "supportRow.anthropic", QStringLiteral("Claude consumer subscriptions"),
            QStringLiteral("Manual / reference page only") },
        { "supportRow.xai", QStringLiteral("xAI / Grok"), QStringLiteral("Manual / reference page only") },
        { "supportRow.gemini", QStringLiteral("Google Gemini"), QStringLiteral("Manual / reference page only") },
        { "productRow", QStringLiteral("Product"), QStringLiteral("Tallyvane") },
        { "companyRow", QStringLiteral("Company"), QStringLiteral("Brindlecote") },
    };
    for (const auto &[name, label, value] : rows) {
        auto *row = child<QWidget>(name);
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("label"))->text(), label) << name;
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("value"))->text(), value) << name;
    }

    auto *link = child<QPushButton>("makerLink");
    EXPECT_EQ(link->text(), QStringLiteral("Visit brindlecote.com"));
    link->click();
    EXPECT_EQ(openedUrls, std::vector<QUrl> { QUrl(QStringLiteral("https://brindlecote.com")) });
    EXPECT_EQ(window.view()->size(), QSize(SettingsView::kFormWidth, SettingsView::kFormHeight));
}

} // namespace
} // namespace tallyvane
