/*
 * Tests UserSettings against an INI file in a fresh temporary directory. The named accessors are
 * driven from one table of key, getter, setter, default and alternate value, so each loop covers
 * every named setting. writeRaw plants values through QSettings to act like a file UserSettings
 * did not write. The tests cover defaults, persistence across reopening, wrong-typed values read
 * as absent and generic typed reads. They also check that the changed signal fires once per real
 * change, that unchanged writes leave the file alone, and the file and folder permissions.
 */
#include "platform/UserSettings.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include <sys/stat.h>

namespace tallyvane {
namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test when no temporary directory could be made.
    void SetUp() override { ASSERT_TRUE(m_directory.isValid()); }

    // Each test gets its own directory, so the same file name never carries values between tests.
    QString path() const { return m_directory.filePath(QStringLiteral("settings.ini")); }

    // Writes values as another program (or an older version) would have left them in the file.
    void writeRaw(const QString &key, const QVariant &value) const
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue(key, value);
        // Flushes to disk so a UserSettings opened afterward reads the planted value.
        raw.sync();
    }

    QTemporaryDir m_directory;
};

// One row per named setting: its stored key, a getter and setter wrapped to work on QVariant, the
// value read when absent, and a different value to write.
struct NamedSetting {
    const char *name;
    QString key;
    std::function<QVariant(const UserSettings &)> read;
    QVariant defaultValue;
    QVariant otherValue;
    std::function<void(UserSettings &, const QVariant &)> write;
};

// Adapts a bool setter to the table's common signature by converting the QVariant with toBool.
std::function<void(UserSettings &, const QVariant &)> writeBool(void (UserSettings::*setter)(bool))
{
    return [setter](UserSettings &settings, const QVariant &value) { (settings.*setter)(value.toBool()); };
}

// Templated on the getter's return type so both bool and int getters wrap into QVariant.
template <typename T> std::function<QVariant(const UserSettings &)> readWith(T (UserSettings::*getter)() const)
{
    return [getter](const UserSettings &settings) { return QVariant::fromValue((settings.*getter)()); };
}

std::vector<NamedSetting> namedSettings()
{
    // Each otherValue differs from its default (for example 30 then 60 minutes, true then false),
    // so a value that was written can never pass as the default.
    return {
        { "autoRefreshEnabled", UserSettings::kAutoRefreshEnabled, readWith(&UserSettings::autoRefreshEnabled), false,
            true, writeBool(&UserSettings::setAutoRefreshEnabled) },
        { "autoRefreshMinutes", UserSettings::kAutoRefreshMinutes, readWith(&UserSettings::autoRefreshMinutes), 30, 60,
            [](UserSettings &settings, const QVariant &value) { settings.setAutoRefreshMinutes(value.toInt()); } },
        { "thresholdNotificationsEnabled", UserSettings::kThresholdNotificationsEnabled,
            readWith(&UserSettings::thresholdNotificationsEnabled), false, true,
            writeBool(&UserSettings::setThresholdNotificationsEnabled) },
        { "onboardingCompleted", UserSettings::kOnboardingCompleted, readWith(&UserSettings::onboardingCompleted),
            false, true, writeBool(&UserSettings::setOnboardingCompleted) },
        { "useSampleDataByDefault", UserSettings::kUseSampleDataByDefault,
            readWith(&UserSettings::useSampleDataByDefault), true, false,
            writeBool(&UserSettings::setUseSampleDataByDefault) },
        { "didSeedSampleAccounts", UserSettings::kDidSeedSampleAccounts, readWith(&UserSettings::didSeedSampleAccounts),
            false, true, writeBool(&UserSettings::setDidSeedSampleAccounts) },
    };
}

TEST_F(UserSettingsTest, KeysAreTheStoredNames)
{
    const QStringList keys { UserSettings::kAutoRefreshEnabled, UserSettings::kAutoRefreshMinutes,
        UserSettings::kThresholdNotificationsEnabled, UserSettings::kOnboardingCompleted,
        UserSettings::kUseSampleDataByDefault, UserSettings::kDidSeedSampleAccounts };
    // Pins the literal stored names, since renaming a constant would change the key under which
    // existing files are read.
    EXPECT_EQ(keys,
        QStringList({ "autoRefreshEnabled", "autoRefreshMinutes", "thresholdNotificationsEnabled",
            "onboardingCompleted", "useSampleDataByDefault", "didSeedSampleAccounts" }));
}

TEST_F(UserSettingsTest, AbsentKeysReadTheirDefaults)
{
    const UserSettings settings(path());

    for (const NamedSetting &setting : namedSettings()) {
        SCOPED_TRACE(setting.name);
        EXPECT_EQ(setting.read(settings), setting.defaultValue);
        // Reading a default must not write the key into the file.
        EXPECT_FALSE(settings.contains(setting.key));
    }
}

TEST_F(UserSettingsTest, WrittenValuesReadBackInThisRunAndAfterReopening)
{
    {
        // The inner scope ends this object before reopening, so the second read must come from the
        // file.
        UserSettings settings(path());
        for (const NamedSetting &setting : namedSettings()) {
            setting.write(settings, setting.otherValue);
            SCOPED_TRACE(setting.name);
            EXPECT_EQ(setting.read(settings), setting.otherValue);
        }
    }
    const UserSettings reopened(path());
    for (const NamedSetting &setting : namedSettings()) {
        SCOPED_TRACE(setting.name);
        EXPECT_EQ(setting.read(reopened), setting.otherValue);
    }
}

struct WrongTypeCase {
    const char *name;
    QVariant stored;

    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const WrongTypeCase &value, std::ostream *out) { *out << value.name; }
};

class UserSettingsWrongTypeTest : public UserSettingsTest, public ::testing::WithParamInterface<WrongTypeCase> { };

// A value the file holds that is not of the key's type counts as absent.
TEST_P(UserSettingsWrongTypeTest, BooleanKeysFallBackToTheirDefaults)
{
    // The minutes key is dropped because it holds an int; RefreshMinutesOfAnotherTypeReadsThirty
    // covers it.
    const std::vector<NamedSetting> booleans = [] {
        std::vector<NamedSetting> all = namedSettings();
        std::erase_if(
            all, [](const NamedSetting &setting) { return setting.key == UserSettings::kAutoRefreshMinutes; });
        return all;
    }();
    for (const NamedSetting &setting : booleans)
        writeRaw(setting.key, GetParam().stored);

    const UserSettings settings(path());

    for (const NamedSetting &setting : booleans) {
        SCOPED_TRACE(setting.name);
        // The key is present, yet reading gives the default, so a wrongly typed value counts as
        // absent.
        EXPECT_TRUE(settings.contains(setting.key));
        EXPECT_EQ(setting.read(settings), setting.defaultValue);
    }
}

// Not even "True" with a capital letter is accepted; the form the setters write is lowercase text
// "true" (see WritesReachTheFile).
INSTANTIATE_TEST_SUITE_P(Values, UserSettingsWrongTypeTest,
    ::testing::Values(WrongTypeCase { "one", 1 }, WrongTypeCase { "zeroText", QStringLiteral("0") },
        WrongTypeCase { "yes", QStringLiteral("yes") }, WrongTypeCase { "capitalTrue", QStringLiteral("True") },
        WrongTypeCase { "emptyText", QStringLiteral("") }, WrongTypeCase { "list", QStringList { "true" } },
        WrongTypeCase { "bytes", QByteArray("true") }),
    [](const ::testing::TestParamInfo<WrongTypeCase> &info) { return std::string(info.param.name); });

TEST_F(UserSettingsTest, RefreshMinutesOfAnotherTypeReadsThirty)
{
    const std::vector<QVariant> stored { QStringLiteral("fifteen"), QStringLiteral("15.5"), QStringLiteral(""), true,
        15.5, QStringList { "15" }, QStringLiteral("99999999999") };
    for (const QVariant &value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        writeRaw(UserSettings::kAutoRefreshMinutes, value);
        // A new UserSettings on each pass re-reads the file after each planted value.
        EXPECT_EQ(UserSettings(path()).autoRefreshMinutes(), 30);
    }
    writeRaw(UserSettings::kAutoRefreshMinutes, QStringLiteral("15"));
    EXPECT_EQ(UserSettings(path()).autoRefreshMinutes(), 15);
}

TEST_F(UserSettingsTest, WrongTypeWrittenInThisRunAlsoReadsAsDefault)
{
    UserSettings settings(path());
    // setValue bypasses the typed setters, so the typed getters must apply their type check to
    // values set in this run too.
    settings.setValue(UserSettings::kAutoRefreshEnabled, QStringLiteral("yes"));
    settings.setValue(UserSettings::kUseSampleDataByDefault, 0);
    settings.setValue(UserSettings::kAutoRefreshMinutes, true);

    EXPECT_FALSE(settings.autoRefreshEnabled());
    // The default here is true, so stored 0 must not turn it false.
    EXPECT_TRUE(settings.useSampleDataByDefault());
    EXPECT_EQ(settings.autoRefreshMinutes(), 30);
}

TEST_F(UserSettingsTest, GenericTypedReadsOfDraftKeys)
{
    const QString label = QStringLiteral("onboardingDraftLabel");
    const QString resetTime = QStringLiteral("onboardingDraftShortResetTime");
    const QString page = QStringLiteral("onboardingDraftPage");
    {
        UserSettings settings(path());
        settings.setValue(label, QStringLiteral("  Claude · Personal "));
        // The fractional part checks that a double survives the trip through the file exactly.
        settings.setValue(resetTime, 1767225600.25);
        settings.setValue(page, 3);
        EXPECT_EQ(settings.stringValue(label), QStringLiteral("  Claude · Personal "));
        EXPECT_EQ(settings.doubleValue(resetTime), 1767225600.25);
        EXPECT_EQ(settings.intValue(page), 3);
    }
    UserSettings reopened(path());
    EXPECT_EQ(reopened.stringValue(label), QStringLiteral("  Claude · Personal "));
    EXPECT_EQ(reopened.doubleValue(resetTime), 1767225600.25);
    EXPECT_EQ(reopened.intValue(page), 3);
    // Wrong types for what each key holds.
    EXPECT_EQ(reopened.intValue(label), std::nullopt);
    EXPECT_EQ(reopened.boolValue(resetTime), std::nullopt);
    EXPECT_EQ(reopened.intValue(resetTime), std::nullopt);
    EXPECT_EQ(reopened.doubleValue(page), 3.0);

    reopened.remove(label);
    EXPECT_EQ(reopened.stringValue(label), std::nullopt);
    EXPECT_FALSE(reopened.contains(label));
}

TEST_F(UserSettingsTest, GenericReadsRejectOtherTypesAndNonFiniteNumbers)
{
    writeRaw(QStringLiteral("list"), QStringList { "a", "b" });
    writeRaw(QStringLiteral("bytes"), QByteArray("abc"));
    writeRaw(QStringLiteral("notANumber"), QStringLiteral("nan"));
    writeRaw(QStringLiteral("infinite"), QStringLiteral("inf"));
    const UserSettings settings(path());

    EXPECT_EQ(settings.stringValue(QStringLiteral("list")), std::nullopt);
    EXPECT_EQ(settings.stringValue(QStringLiteral("bytes")), std::nullopt);
    // Text "nan" and "inf" are rejected as doubles: a non-finite number counts as absent.
    EXPECT_EQ(settings.doubleValue(QStringLiteral("notANumber")), std::nullopt);
    EXPECT_EQ(settings.doubleValue(QStringLiteral("infinite")), std::nullopt);
    // A generic read of an absent key gives nullopt, not a default.
    EXPECT_EQ(settings.boolValue(QStringLiteral("absent")), std::nullopt);
}

TEST_F(UserSettingsTest, ChangedIsSignalledOncePerActualChange)
{
    UserSettings settings(path());
    QSignalSpy spy(&settings, &UserSettings::changed);

    // The repeated true and the second remove change nothing, so seven calls yield five signals.
    settings.setThresholdNotificationsEnabled(true);
    settings.setThresholdNotificationsEnabled(true);
    settings.setAutoRefreshMinutes(60);
    settings.setThresholdNotificationsEnabled(false);
    settings.remove(UserSettings::kAutoRefreshMinutes);
    settings.remove(UserSettings::kAutoRefreshMinutes);
    settings.setValue(QStringLiteral("onboardingDraftPage"), 2);

    QStringList keys;
    // Each spy entry is one emission's argument list, whose first element is the key.
    for (const QList<QVariant> &arguments : spy)
        keys.append(arguments.at(0).toString());
    EXPECT_EQ(keys,
        QStringList({ "thresholdNotificationsEnabled", "autoRefreshMinutes", "thresholdNotificationsEnabled",
            "autoRefreshMinutes", "onboardingDraftPage" }));
}

TEST_F(UserSettingsTest, RewritingAValueReadBackFromDiskIsNoChange)
{
    // The value is already true on disk before UserSettings opens the file.
    writeRaw(UserSettings::kAutoRefreshEnabled, true);
    // A comment, which the file loses whenever it is written again.
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // QSettings drops comments whenever it rewrites the file, so this line surviving proves no
        // rewrite happened.
        file.write("; left by hand\n");
    }
    UserSettings settings(path());
    QSignalSpy spy(&settings, &UserSettings::changed);

    // The same value as on disk: no signal and no write.
    settings.setAutoRefreshEnabled(true);
    settings.sync();

    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(settings.autoRefreshEnabled());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("; left by hand")) << "the file was written again for a value it already had";
}

TEST_F(UserSettingsTest, WritesReachTheFile)
{
    UserSettings settings(path());
    settings.setAutoRefreshEnabled(true);
    settings.setAutoRefreshMinutes(15);
    settings.sync();

    EXPECT_EQ(settings.fileName(), path());
    QSettings raw(path(), QSettings::IniFormat);
    // The bool is stored as the text "true" and the int as "15".
    EXPECT_EQ(raw.value(UserSettings::kAutoRefreshEnabled).toString(), QStringLiteral("true"));
    EXPECT_EQ(raw.value(UserSettings::kAutoRefreshMinutes).toString(), QStringLiteral("15"));
}

// The permission bits of the file or folder at `path`, or -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat info { };
    // The mask keeps the permission bits plus setuid, setgid and sticky, and drops the file-type
    // bits.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Under the usual umask, which lets every user read what a program makes, the settings (and the drafts kept in them)
// are the user's alone; a file that was there keeps its mode.
TEST_F(UserSettingsTest, TheFileAndTheFoldersMadeForItAreTheUsersAloneAndAnExistingFileKeepsItsMode)
{
    // Under umask 022 new files would be 0644 and folders 0755, so the 0600 and 0700 expected
    // below must come from UserSettings.
    const mode_t previous = ::umask(022);
    // Neither config nor config/tallyvane exists yet; UserSettings must create both.
    const QString made = m_directory.filePath(QStringLiteral("config/tallyvane/settings.ini"));
    {
        UserSettings settings(made);
        settings.setValue(QStringLiteral("draft/label"), QStringLiteral("Work"));
        settings.sync();
    }
    writeRaw(QStringLiteral("other"), 1);
    // writeRaw made this file under the umask; chmod then sets 0640 so the test can see whether
    // UserSettings keeps it.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    {
        UserSettings settings(path());
        settings.setValue(QStringLiteral("draft/label"), QStringLiteral("Home"));
        settings.remove(QStringLiteral("other"));
        settings.sync();
    }
    ::umask(previous);

    EXPECT_EQ(modeOf(made), 0600);
    EXPECT_EQ(modeOf(m_directory.filePath(QStringLiteral("config"))), 0700);
    EXPECT_EQ(modeOf(m_directory.filePath(QStringLiteral("config/tallyvane"))), 0700);
    EXPECT_EQ(
        QSettings(made, QSettings::IniFormat).value(QStringLiteral("draft/label")).toString(), QStringLiteral("Work"));
    // Writing to and removing from a file that already existed leaves its mode as it was.
    EXPECT_EQ(modeOf(path()), 0640);
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value(QStringLiteral("draft/label")).toString(),
        QStringLiteral("Home"));
}

} // namespace
} // namespace tallyvane
