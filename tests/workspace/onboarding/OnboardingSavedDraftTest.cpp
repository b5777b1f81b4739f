// The saved draft: what is kept, what is restored from it, and that nothing secret reaches the settings file.
#include "workspace/onboarding/OnboardingSavedDraft.h"
#include "platform/UserSettings.h"
#include "support/TestEnvironment.h"
#include "workspace/onboarding/OnboardingDraftStore.h"
#include "workspace/onboarding/OnboardingPageRules.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tallyvane::test {
namespace {

// 2024-03-10 12:00:00 UTC, and the same moment counted from 1970.
constexpr Instant kNow = 731764800.0;
// The same instant as a Unix-based count: saved drafts store reset times this way, while
// OnboardingFields hold reference-date Instants, so the tests convert with
// kReferenceDateUnixOffset in each direction.
constexpr double kNowUnix = kNow + kReferenceDateUnixOffset;

// One row of the restore table: the stored draft, what exists() must report for it, the fields
// expected after restoreInto on OnboardingFields::initial(kNow), and the page restoreInto must
// return.
struct RestoreCase {
    const char *name;
    OnboardingSavedDraft saved;
    bool exists;
    OnboardingFields expected;
    OnboardingPage resumePage;
};

// Lets GoogleTest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const RestoreCase &c, std::ostream *os)
{
    *os << c.name;
}

// Starts from a default OnboardingSavedDraft and lets the lambda set only the members a row is
// about, so every other member keeps its default.
OnboardingSavedDraft saved(std::function<void(OnboardingSavedDraft &)> edit)
{
    OnboardingSavedDraft draft;
    edit(draft);
    return draft;
}

// Starts from initial(kNow), the same state RestoreTest restores into, so each row's expectation
// lists only what the restore must change.
OnboardingFields fields(std::function<void(OnboardingFields &)> edit)
{
    OnboardingFields result = OnboardingFields::initial(kNow);
    edit(result);
    return result;
}

// Read together, the rows show that provider, unit and mode strings must match exactly, case
// included; texts come back unchanged; and the page always lands between provider and connection.
// A draft with only number texts does not count as existing, yet restoring it still copies those
// texts.
const std::vector<RestoreCase> kRestoreCases {
    { "nothingSaved", OnboardingSavedDraft {}, false, fields([](auto &) {}), OnboardingPage::provider },
    { "onlyTextsIsNoDraft", saved([](auto &d) { d.shortUsed = "3"; }), false,
        fields([](auto &f) { f.shortUsed = "3"; }), OnboardingPage::provider },
    { "providerWithoutLabel", saved([](auto &d) { d.provider = "anthropic"; }), true, fields([](auto &f) {
         // A provider alone makes the draft exist. Choosing anthropic also switches the unit to
         // messages, as xai and gemini do below, while openai leaves the initial fields unchanged.
         f.provider = AIProvider::anthropic;
         f.manualUnit = UsageUnit::messages;
     }),
        OnboardingPage::provider },
    { "labelWithUnknownProvider", saved([](auto &d) {
         // The label alone is enough for exists() to be true, and it is restored even though the
         // capitalised provider string matches nothing and is skipped.
         d.label = "Work";
         d.provider = "Anthropic";
     }),
        true, fields([](auto &f) { f.label = "Work"; }), OnboardingPage::provider },
    { "openAIKeepsRequests", saved([](auto &d) { d.provider = "openai"; }), true, fields([](auto &) {}),
        OnboardingPage::provider },
    { "savedUnitWins", saved([](auto &d) {
         d.provider = "xai";
         // The saved unit overrides the messages unit that xai would bring, so the unit is applied
         // after the provider.
         d.manualUnit = "tokens";
     }),
        true, fields([](auto &f) {
            f.provider = AIProvider::xAI;
            f.manualUnit = UsageUnit::tokens;
        }),
        OnboardingPage::provider },
    { "unknownUnitIgnored", saved([](auto &d) {
         d.provider = "gemini";
         // "Tokens" differs from "tokens" only in case and is ignored, which leaves gemini's
         // messages unit in place.
         d.manualUnit = "Tokens";
     }),
        true, fields([](auto &f) {
            f.provider = AIProvider::gemini;
            f.manualUnit = UsageUnit::messages;
        }),
        OnboardingPage::provider },
    { "textsAsTyped", saved([](auto &d) {
         // Blanks, a non-number and an exponent form are kept exactly as typed; the restore
         // neither trims nor checks them.
         d.label = " Claude · Work ";
         d.shortUsed = " 12 ";
         d.shortLimit = "x";
         // The expectation leaves weeklyUsed alone, so an empty saved text restores to the same
         // value as the initial state.
         d.weeklyUsed = "";
         d.weeklyLimit = "1e3";
     }),
        true, fields([](auto &f) {
            f.label = " Claude · Work ";
            f.shortUsed = " 12 ";
            f.shortLimit = "x";
            f.weeklyLimit = "1e3";
        }),
        OnboardingPage::provider },
    { "resetModes", saved([](auto &d) {
         d.label = "A";
         // Only the exact "setTime" is taken; the weekly "SetTime" leaves the weekly mode at its
         // initial value.
         d.shortResetMode = "setTime";
         d.weeklyResetMode = "SetTime";
     }),
        true, fields([](auto &f) {
            f.label = "A";
            f.shortResetMode = OnboardingResetMode::setTime;
        }),
        OnboardingPage::provider },
    { "resetTimesWhateverTheModes", saved([](auto &d) {
         d.label = "A";
         // Times are restored whatever the modes are. The short time kNowUnix + 3600.5 comes back
         // as kNow + 3600.5, fraction kept, and the weekly 1000.0 becomes 1000.0 -
         // kReferenceDateUnixOffset, a date before the reference moment, which is still accepted.
         d.shortResetTime = kNowUnix + 3600.5;
         d.weeklyResetTime = 1000.0;
     }),
        true, fields([](auto &f) {
            f.label = "A";
            f.shortResetDate = kNow + 3600.5;
            f.weeklyResetDate = 1000.0 - kReferenceDateUnixOffset;
        }),
        OnboardingPage::provider },
    { "timesOfZeroOrBelowRestoreNothing", saved([](auto &d) {
         d.label = "A";
         // Zero and negative times count as not set, so both initial dates survive.
         d.shortResetTime = 0;
         d.weeklyResetTime = -5;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::provider },
    { "keyModeForOpenAI", saved([](auto &d) {
         d.provider = "openai";
         // The expectation sets no provider, so the initial provider already equals the one
         // "openai" restores; key mode is restored with it.
         d.mode = "apiKey";
     }),
        true, fields([](auto &f) { f.connectionMode = ConnectionMode::apiKey; }), OnboardingPage::provider },
    { "keyModeNotForGemini", saved([](auto &d) {
         d.provider = "gemini";
         // The same "apiKey" string is dropped for gemini, so a saved mode also depends on the
         // restored provider.
         d.mode = "apiKey";
     }),
        true, fields([](auto &f) {
            f.provider = AIProvider::gemini;
            f.manualUnit = UsageUnit::messages;
        }),
        OnboardingPage::provider },
    { "manualMode", saved([](auto &d) {
         d.provider = "xai";
         // Manual mode is kept for xai, next to the provider's messages unit.
         d.mode = "manual";
     }),
        true, fields([](auto &f) {
            f.provider = AIProvider::xAI;
            f.manualUnit = UsageUnit::messages;
            f.connectionMode = ConnectionMode::manual;
        }),
        OnboardingPage::provider },
    { "browserModeRestored", saved([](auto &d) {
         d.label = "A";
         // With no provider saved, browser mode is restored against the initial provider.
         d.mode = "browser";
     }),
        true, fields([](auto &f) {
            f.label = "A";
            f.connectionMode = ConnectionMode::browser;
        }),
        OnboardingPage::provider },
    { "unknownModeIgnored", saved([](auto &d) {
         d.label = "A";
         // Case matters for modes too: "Manual" matches nothing.
         d.mode = "Manual";
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::provider },
    { "pageZeroClampsToProvider", saved([](auto &d) {
         d.label = "A";
         // Page 0 lies below the pages restoreInto returns and comes back as provider.
         d.page = 0;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::provider },
    { "pageTwoIsName", saved([](auto &d) {
         d.label = "A";
         // 2 maps to name and 3 to connection, matching the 3 that OnboardingSavedDraft::of gives
         // for the connection page in the store test below.
         d.page = 2;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::name },
    { "pageThreeIsConnection", saved([](auto &d) {
         d.label = "A";
         d.page = 3;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::connection },
    { "pageFourClampsToConnection", saved([](auto &d) {
         d.label = "A";
         // No page past connection is ever returned, so 4 falls back to connection.
         d.page = 4;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::connection },
    { "hugePageClamps", saved([](auto &d) {
         d.label = "A";
         // 1 << 40 does not fit in 32 bits; narrowed first it would become 0 and give provider, so
         // the expected connection shows the clamp is applied to the full value.
         d.page = 1LL << 40;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::connection },
    { "negativePageClamps", saved([](auto &d) {
         d.label = "A";
         // A negative page clamps up to provider.
         d.page = -7;
     }),
        true, fields([](auto &f) { f.label = "A"; }), OnboardingPage::provider },
};

class RestoreTest : public ::testing::TestWithParam<RestoreCase> { };

// Each row is checked twice: exists() on its own, and restoreInto, which runs even for rows where
// exists() is false.
TEST_P(RestoreTest, FillsTheFieldsItCanAndSkipsTheRest)
{
    const RestoreCase &c = GetParam();
    EXPECT_EQ(c.saved.exists(), c.exists);
    // The same starting state that fields() builds expectations from, so only the restore's
    // changes can differ.
    OnboardingFields restored = OnboardingFields::initial(kNow);
    EXPECT_EQ(c.saved.restoreInto(restored), c.resumePage);
    EXPECT_EQ(restored, c.expected);
}

// The row name becomes the test name, so names must be unique and use only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(SavedDrafts, RestoreTest, ::testing::ValuesIn(kRestoreCases),
    [](const auto &info) { return std::string(info.param.name); });

// Each test gets its own temporary directory with a settings.ini, so no test sees another's keys.
class DraftStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_directory.filePath("settings.ini"); }
    // Syncs before reading so the raw file holds every pending write, not just what was flushed
    // earlier.
    QByteArray fileContents()
    {
        m_settings->sync();
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Declared before m_settings on purpose: members are built in declaration order, and
    // m_settings' initializer calls path(), which needs the directory.
    QTemporaryDir m_directory;
    std::unique_ptr<UserSettings> m_settings = std::make_unique<UserSettings>(path());
};

TEST_F(DraftStoreTest, SavedDraftReadsBackThroughAFreshSettingsObject)
{
    // Fields that touch every stored member, including a locale-style number text and a weekly
    // date kept although its mode is notProvided.
    OnboardingFields typed = OnboardingFields::initial(kNow);
    typed.provider = AIProvider::anthropic;
    typed.label = QStringLiteral(" Claude · Work ");
    typed.connectionMode = ConnectionMode::manual;
    typed.manualUnit = UsageUnit::credits;
    typed.shortUsed = QStringLiteral("1,5");
    typed.weeklyLimit = QStringLiteral(" 40 ");
    typed.shortResetMode = OnboardingResetMode::setTime;
    typed.shortResetDate = kNow + 0.25;
    typed.weeklyResetMode = OnboardingResetMode::notProvided;
    typed.weeklyResetDate = kNow - 86400.75;
    // of turns shortResetDate kNow + 0.25 into the Unix count kNowUnix + 0.25 and the connection
    // page into 3, both checked next.
    const OnboardingSavedDraft draft = OnboardingSavedDraft::of(typed, OnboardingPage::connection);
    EXPECT_EQ(draft.shortResetTime, kNowUnix + 0.25);
    EXPECT_EQ(draft.page, 3);
    OnboardingDraftStore(*m_settings).save(draft);

    // A fresh UserSettings on the same path makes the load go through the file rather than any
    // cached value.
    m_settings = std::make_unique<UserSettings>(path());
    const OnboardingSavedDraft loaded = OnboardingDraftStore(*m_settings).load();
    EXPECT_EQ(loaded, draft);
    // Restoring into an initial state from a later moment and still matching typed shows that the
    // restore overwrites everything that initial state sets from the clock.
    OnboardingFields restored = OnboardingFields::initial(kNow + 999);
    EXPECT_EQ(loaded.restoreInto(restored), OnboardingPage::connection);
    EXPECT_EQ(restored, typed);
}

TEST_F(DraftStoreTest, ClearOverwritesEveryKeyWithItsDefault)
{
    OnboardingDraftStore store(*m_settings);
    OnboardingFields typed = OnboardingFields::initial(kNow);
    typed.label = QStringLiteral("Team");
    store.save(OnboardingSavedDraft::of(typed, OnboardingPage::name));
    // clear is expected to write each key back with its default rather than remove it, as the
    // contains checks below require.
    store.clear();
    // After clear, the load equals a default draft, and exists() reports no draft.
    EXPECT_EQ(store.load(), OnboardingSavedDraft {});
    EXPECT_FALSE(store.load().exists());
    for (const QString &key : { OnboardingDraftStore::kLabel, OnboardingDraftStore::kProvider,
             OnboardingDraftStore::kShortResetTime, OnboardingDraftStore::kPage })
        EXPECT_TRUE(m_settings->contains(key)) << key.toStdString();
    EXPECT_EQ(m_settings->stringValue(OnboardingDraftStore::kProvider), QString());
    EXPECT_EQ(m_settings->intValue(OnboardingDraftStore::kPage), 0);
}

TEST_F(DraftStoreTest, ValuesOfAnotherTypeReadAsDefaults)
{
    // Text where a number is stored ("two", "soon", "nan") must load as 0, while the label in the
    // same store still loads normally.
    m_settings->setValue(OnboardingDraftStore::kPage, QStringLiteral("two"));
    m_settings->setValue(OnboardingDraftStore::kShortResetTime, QStringLiteral("soon"));
    m_settings->setValue(OnboardingDraftStore::kWeeklyResetTime, QStringLiteral("nan"));
    m_settings->setValue(OnboardingDraftStore::kLabel, QStringLiteral("Work"));
    const OnboardingSavedDraft loaded = OnboardingDraftStore(*m_settings).load();
    EXPECT_EQ(loaded.page, 0);
    EXPECT_EQ(loaded.shortResetTime, 0);
    EXPECT_EQ(loaded.weeklyResetTime, 0);
    EXPECT_EQ(loaded.label, QStringLiteral("Work"));
}

// Numbers typed under one locale and resumed under another keep their values; a draft saved without the locale (by
// an earlier version) holds texts typed in the locale of the day, and they are read so.
TEST_F(DraftStoreTest, ResumedNumbersKeepTheValuesTheyWereTypedWith)
{
    // Each row gives the locale for typing and the one for resuming, the text typed, the text
    // expected back, and the number the page rules should parse from it, or none.
    const struct {
        const char *name;
        const char *typedUnder;
        const char *resumedUnder;
        QString typed;
        QString restored;
        std::optional<double> value;
    } cases[] = {
        { "English grouping, resumed in German", "en_US", "de_DE", QStringLiteral("1,500"), QStringLiteral("1500,0"),
            1500.0 },
        { "German decimal, resumed in English", "de_DE", "en_US", QStringLiteral("1,5"), QStringLiteral("1.5"), 1.5 },
        { "German grouping, resumed in English", "de_DE", "en_US", QStringLiteral("1.500"), QStringLiteral("1500.0"),
            1500.0 },
        { "blanks around, as the wizard reads them", "en_US", "fr_FR", QStringLiteral(" 0.125 "),
            QStringLiteral("0,125"), 0.125 },
        { "the same locale keeps the text as typed", "en_US", "en_US", QStringLiteral("1,500"), QStringLiteral("1,500"),
            1500.0 },
        { "no number where typed stays as typed", "en_US", "de_DE", QStringLiteral("1,5"), QStringLiteral("1,5"), 1.5 },
        { "letters stay as typed", "en_US", "de_DE", QStringLiteral("lots"), QStringLiteral("lots"), std::nullopt },
        { "an empty field stays empty", "en_US", "de_DE", QString(), QString(), std::nullopt },
    };
    // All rows share one settings file; each save overwrites the keys the last row wrote.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The typing locale is scoped to the save, so it ends before the resume locale is set.
            const ScopedEnvironment typing(kDefaultTimeZone, c.typedUnder);
            OnboardingFields typed = OnboardingFields::initial(kNow);
            typed.label = QStringLiteral("Work");
            typed.shortLimit = c.typed;
            // Saving also records the locale in force, which the resume uses to convert number
            // texts.
            OnboardingDraftStore(*m_settings).save(OnboardingSavedDraft::of(typed, OnboardingPage::connection));
        }
        // A fresh settings object reads the draft back from the file.
        m_settings = std::make_unique<UserSettings>(path());
        const ScopedEnvironment resuming(kDefaultTimeZone, c.resumedUnder);
        OnboardingFields restored = OnboardingFields::initial(kNow);
        // Number texts are rewritten for the resume locale: "1,500" typed in en_US is 1500 and
        // comes back in de_DE as "1500,0". Text that did not parse where it was typed, like en_US
        // "1,5", stays as typed, and German then reads it as 1.5.
        OnboardingDraftStore(*m_settings).load().restoreInto(restored);
        EXPECT_EQ(restored.shortLimit, c.restored);
        // makeDraft parses the restored text in the current locale, so the value shows the number
        // survived the change of locale.
        EXPECT_EQ(OnboardingPageRules::makeDraft(restored, std::nullopt).manualShortLimit, c.value);
    }

    // Saved before the locale was kept: read as typed, in today's locale.
    m_settings->remove(OnboardingDraftStore::kNumberLocale);
    // Without a stored locale, texts are taken as typed in the locale in force at resume time,
    // German here.
    const ScopedEnvironment resuming(kDefaultTimeZone, "de_DE");
    const OnboardingSavedDraft earlier = OnboardingDraftStore(*m_settings).load();
    EXPECT_TRUE(earlier.numberLocale.isEmpty());
    OnboardingFields restored = OnboardingFields::initial(kNow);
    earlier.restoreInto(restored);
    // The last row saved an empty field, so there is nothing to restore.
    EXPECT_EQ(restored.shortLimit, QString());
    OnboardingSavedDraft typedInGerman = earlier;
    // A German number put in by hand stands for one saved before the locale was recorded.
    typedInGerman.shortLimit = QStringLiteral("1,5");
    typedInGerman.restoreInto(restored);
    // No recorded locale means no conversion; German rules then read "1,5" as 1.5.
    EXPECT_EQ(restored.shortLimit, QStringLiteral("1,5"));
    EXPECT_EQ(OnboardingPageRules::makeDraft(restored, std::nullopt).manualShortLimit, 1.5);
}

TEST_F(DraftStoreTest, NothingButTheDraftsKeysIsWritten)
{
    OnboardingFields typed = OnboardingFields::initial(kNow);
    // A key and a confirmation that the draft must not store; only the texts, choices, times and
    // page belong in it.
    typed.apiKey = QStringLiteral("sk-admin-secret-123");
    typed.manualOverageConfirmed = true;
    OnboardingDraftStore(*m_settings).save(OnboardingSavedDraft::of(typed, OnboardingPage::connection));
    const QByteArray contents = fileContents();
    EXPECT_FALSE(contents.contains("sk-admin-secret-123"));
    // The label was never typed, so it is stored as an empty string.
    EXPECT_EQ(m_settings->stringValue(OnboardingDraftStore::kLabel), QString());
    // In the INI file, each stored key is one line with an '=', so counting such lines counts the
    // keys.
    int keys = 0;
    for (const QByteArray &line : contents.split('\n'))
        keys += line.contains('=') ? 1 : 0;
    // The thirteen, and the locale the numbers were typed in.
    EXPECT_EQ(keys, 14);
    // The recorded locale is the one in force while saving, en_US in this environment.
    EXPECT_EQ(m_settings->stringValue(OnboardingDraftStore::kNumberLocale), QStringLiteral("en_US"));
}

} // namespace
} // namespace tallyvane::test
