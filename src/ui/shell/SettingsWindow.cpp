#include "ui/shell/SettingsWindow.h"

#include "platform/UserSettings.h"
#include "ui/shell/SettingsView.h"
#include "ui/theme/Metrics.h"

#include <QVBoxLayout>

namespace tallyvane {

SettingsWindow::SettingsWindow(UserSettings &settings, std::function<void(const QUrl &)> openUrl, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_view(new SettingsView({
          .onUseSampleDataByDefaultChanged = [&settings](bool on) { settings.setUseSampleDataByDefault(on); },
          .onAutoRefreshEnabledChanged = [&settings](bool on) { settings.setAutoRefreshEnabled(on); },
          .onAutoRefreshMinutesChanged = [&settings](int minutes) { settings.setAutoRefreshMinutes(minutes); },
          .onThresholdNotificationsEnabledChanged
          = [&settings](bool on) { settings.setThresholdNotificationsEnabled(on); },
          .onOpenUrl = std::move(openUrl),
      }))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(
        Metrics::kStackSpacing, Metrics::kStackSpacing, Metrics::kStackSpacing, Metrics::kStackSpacing);
    layout->addWidget(m_view);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_settings, &UserSettings::changed, this, [this] { pushSettings(); });
    pushSettings();
}

void SettingsWindow::pushSettings()
{
    m_view->setInput({
        .useSampleDataByDefault = m_settings.useSampleDataByDefault(),
        .autoRefreshEnabled = m_settings.autoRefreshEnabled(),
        .autoRefreshMinutes = m_settings.autoRefreshMinutes(),
        .thresholdNotificationsEnabled = m_settings.thresholdNotificationsEnabled(),
    });
}

} // namespace tallyvane
