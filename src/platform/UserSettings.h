#pragma once

#include "domain/RefreshInterval.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace tallyvane {

// The user's small settings. Every read is typed: a value stored with another type counts as absent, so the
// key's default applies. Writes through this object announce the key with changed().
class UserSettings : public QObject {
    Q_OBJECT

public:
    static inline const QString kAutoRefreshEnabled = QStringLiteral("autoRefreshEnabled");
    static inline const QString kAutoRefreshMinutes = QStringLiteral("autoRefreshMinutes");
    static inline const QString kThresholdNotificationsEnabled = QStringLiteral("thresholdNotificationsEnabled");
    static inline const QString kOnboardingCompleted = QStringLiteral("onboardingCompleted");
    static inline const QString kUseSampleDataByDefault = QStringLiteral("useSampleDataByDefault");
    static inline const QString kDidSeedSampleAccounts = QStringLiteral("didSeedSampleAccounts");

    // The automatic refresh interval when none is stored.
    static constexpr int kDefaultAutoRefreshMinutes = RefreshInterval::kDefaultMinutes;

    // The application's own settings (organization and application name decide where).
    explicit UserSettings(QObject *parent = nullptr);
    // Settings kept in the given file (INI format).
    explicit UserSettings(const QString &filePath, QObject *parent = nullptr);
    ~UserSettings() override;

    bool autoRefreshEnabled() const;
    void setAutoRefreshEnabled(bool enabled);
    int autoRefreshMinutes() const;
    void setAutoRefreshMinutes(int minutes);
    bool thresholdNotificationsEnabled() const;
    void setThresholdNotificationsEnabled(bool enabled);
    bool onboardingCompleted() const;
    void setOnboardingCompleted(bool completed);
    bool useSampleDataByDefault() const;
    void setUseSampleDataByDefault(bool enabled);
    bool didSeedSampleAccounts() const;
    void setDidSeedSampleAccounts(bool seeded);

    // Typed reads of any key; nothing when the key is absent or holds another type.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;

    void setValue(const QString &key, bool value);
    void setValue(const QString &key, int value);
    void setValue(const QString &key, qint64 value);
    void setValue(const QString &key, double value);
    void setValue(const QString &key, const QString &value);
    // Without this a literal text would silently convert to bool.
    void setValue(const QString &key, const char *value) { setValue(key, QString::fromUtf8(value)); }
    void remove(const QString &key);
    bool contains(const QString &key) const;

    // Writes pending changes to disk now (QSettings otherwise does it later and on destruction).
    void sync();
    QString fileName() const;

Q_SIGNALS:
    void changed(const QString &key);

private:
    void write(const QString &key, const QVariant &value);
    // Before the first write: the file and the folders made for it are the user's alone (QSettings keeps the mode of
    // the file it rewrites).
    void makeFilePrivate();

    std::unique_ptr<QSettings> m_settings;
    bool m_filePrivate = false;
};

} // namespace tallyvane
