#include "ui/shell/SettingsWindow.h"

#include "platform/UserSettings.h"
#include "ui/components/AccessibleRoles.h"
#include "ui/components/ShownFocus.h"
#include "ui/shell/SettingsView.h"
#include "ui/theme/Metrics.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QShowEvent>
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
    // A plain widget that is a window: without this a reader is told of an unnamed filler.
    AccessibleRoles::setKind(this, AccessibleRoles::Kind::window);
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    // The form has one fixed size, so the window offers nothing to maximize or resize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinimizeButtonHint);
    // Closed the way desktop settings windows are: Ctrl+W (and the platform's own close keys) as shortcuts, and
    // Escape in keyPressEvent, which sees it only when no child used it: as a shortcut it would also close the window
    // when it had just closed an open pop-up.
    for (const QKeySequence &key : closeKeys()) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(
        Metrics::kStackSpacing, Metrics::kStackSpacing, Metrics::kStackSpacing, Metrics::kStackSpacing);
    layout->addWidget(m_view);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&m_settings, &UserSettings::changed, this, [this] { pushSettings(); });
    pushSettings();
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Opened by a command, its shortcut or the menu, the window starts on its first control and shows its focus ring
    // at once: the style draws the ring only once the focus has moved by the keyboard, so the first toggle had the
    // focus and showed none until Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (!focusWidget()) {
        if (QWidget *first = ShownFocus::first(this))
            first->setFocus(Qt::ShortcutFocusReason);
    }
}

QList<QKeySequence> SettingsWindow::closeKeys()
{
    QList<QKeySequence> keys { QKeySequence(Qt::CTRL | Qt::Key_W) };
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Close)) {
        // Escape is no shortcut here (see the constructor), whatever the platform binds.
        if (!keys.contains(key) && key != QKeySequence(Qt::Key_Escape))
            keys.append(key);
    }
    return keys;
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
