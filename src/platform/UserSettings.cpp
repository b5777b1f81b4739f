#include "platform/UserSettings.h"

#include "domain/PrivateFiles.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace tallyvane {

namespace {

constexpr bool kAutoRefreshEnabledDefault = false;
constexpr bool kThresholdNotificationsEnabledDefault = false;
constexpr bool kOnboardingCompletedDefault = false;
constexpr bool kUseSampleDataByDefaultDefault = true;
constexpr bool kDidSeedSampleAccountsDefault = false;

bool isType(const QVariant &value, QMetaType::Type type)
{
    return value.metaType().id() == type;
}

bool isInteger(const QVariant &value)
{
    return isType(value, QMetaType::Int) || isType(value, QMetaType::UInt) || isType(value, QMetaType::LongLong)
        || isType(value, QMetaType::ULongLong);
}

bool isFloating(const QVariant &value)
{
    return isType(value, QMetaType::Double) || isType(value, QMetaType::Float);
}

// The settings file keeps booleans and numbers as text, so a value read back from disk is a string while one
// written in this run still has its own type. Reads accept both forms, so the answer never depends on whether the
// file was reloaded in between; anything else is another type and counts as absent.
std::optional<QString> asStoredText(const QVariant &value)
{
    if (isType(value, QMetaType::QString) || isType(value, QMetaType::Bool) || isInteger(value) || isFloating(value))
        return value.toString();
    return std::nullopt;
}

} // namespace

UserSettings::UserSettings(QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>())
{
}

UserSettings::UserSettings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

UserSettings::~UserSettings() = default;

bool UserSettings::autoRefreshEnabled() const
{
    return boolValue(kAutoRefreshEnabled).value_or(kAutoRefreshEnabledDefault);
}

void UserSettings::setAutoRefreshEnabled(bool enabled)
{
    setValue(kAutoRefreshEnabled, enabled);
}

int UserSettings::autoRefreshMinutes() const
{
    const std::optional<qint64> minutes = intValue(kAutoRefreshMinutes);
    if (!minutes || *minutes < std::numeric_limits<int>::min() || *minutes > std::numeric_limits<int>::max())
        return kDefaultAutoRefreshMinutes;
    return static_cast<int>(*minutes);
}

void UserSettings::setAutoRefreshMinutes(int minutes)
{
    setValue(kAutoRefreshMinutes, minutes);
}

bool UserSettings::thresholdNotificationsEnabled() const
{
    return boolValue(kThresholdNotificationsEnabled).value_or(kThresholdNotificationsEnabledDefault);
}

void UserSettings::setThresholdNotificationsEnabled(bool enabled)
{
    setValue(kThresholdNotificationsEnabled, enabled);
}

bool UserSettings::onboardingCompleted() const
{
    return boolValue(kOnboardingCompleted).value_or(kOnboardingCompletedDefault);
}

void UserSettings::setOnboardingCompleted(bool completed)
{
    setValue(kOnboardingCompleted, completed);
}

bool UserSettings::useSampleDataByDefault() const
{
    return boolValue(kUseSampleDataByDefault).value_or(kUseSampleDataByDefaultDefault);
}

void UserSettings::setUseSampleDataByDefault(bool enabled)
{
    setValue(kUseSampleDataByDefault, enabled);
}

bool UserSettings::didSeedSampleAccounts() const
{
    return boolValue(kDidSeedSampleAccounts).value_or(kDidSeedSampleAccountsDefault);
}

void UserSettings::setDidSeedSampleAccounts(bool seeded)
{
    setValue(kDidSeedSampleAccounts, seeded);
}

std::optional<bool> UserSettings::boolValue(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (isType(value, QMetaType::Bool))
        return value.toBool();
    if (isType(value, QMetaType::QString)) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> UserSettings::intValue(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (isType(value, QMetaType::ULongLong) && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    if (isInteger(value))
        return value.toLongLong();
    if (isType(value, QMetaType::QString)) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<double> UserSettings::doubleValue(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    std::optional<double> number;
    if (isFloating(value) || isInteger(value)) {
        number = value.toDouble();
    } else if (isType(value, QMetaType::QString)) {
        bool ok = false;
        const double parsed = value.toString().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    // "nan" and "inf" parse, but are no amount or time anything here could use.
    if (number && !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<QString> UserSettings::stringValue(const QString &key) const
{
    return asStoredText(m_settings->value(key));
}

void UserSettings::setValue(const QString &key, bool value)
{
    write(key, QVariant(value));
}

void UserSettings::setValue(const QString &key, int value)
{
    write(key, QVariant(value));
}

void UserSettings::setValue(const QString &key, qint64 value)
{
    write(key, QVariant(value));
}

void UserSettings::setValue(const QString &key, double value)
{
    write(key, QVariant(value));
}

void UserSettings::setValue(const QString &key, const QString &value)
{
    write(key, QVariant(value));
}

void UserSettings::remove(const QString &key)
{
    if (!m_settings->contains(key))
        return;
    makeFilePrivate();
    m_settings->remove(key);
    Q_EMIT changed(key);
}

bool UserSettings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

void UserSettings::sync()
{
    m_settings->sync();
}

QString UserSettings::fileName() const
{
    return m_settings->fileName();
}

void UserSettings::write(const QString &key, const QVariant &value)
{
    // Compared as stored, so rewriting a value read back from disk as text is not a change, and does not write the
    // file again (which QSettings would, synced to disk, at every start for a value set on start-up).
    const QVariant previous = m_settings->value(key);
    if (previous.isValid() && asStoredText(previous) == asStoredText(value))
        return;
    makeFilePrivate();
    m_settings->setValue(key, value);
    Q_EMIT changed(key);
}

void UserSettings::makeFilePrivate()
{
    if (m_filePrivate)
        return;
    m_filePrivate = true;
    // When either cannot be made, QSettings's own write fails as it would have.
    const QString file = m_settings->fileName();
    if (PrivateFiles::makeFolder(QFileInfo(file).absolutePath()))
        static_cast<void>(PrivateFiles::makeFile(file));
}

} // namespace tallyvane
