#pragma once

#include <QKeySequence>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace tallyvane {

class SettingsView;
class UserSettings;

// The settings window: hosts the settings form and binds it to the user settings, both ways, so a change made here
// reaches the main window at once and a change made elsewhere shows here.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    SettingsWindow(UserSettings &settings, std::function<void(const QUrl &)> openUrl, QWidget *parent = nullptr);

    SettingsView *view() const { return m_view; }

    // The shortcuts that close the window: Ctrl+W and the platform's standard close keys. Escape closes it too, when
    // no child of the window used it.
    static QList<QKeySequence> closeKeys();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void pushSettings();

    UserSettings &m_settings;
    SettingsView *m_view;
};

} // namespace tallyvane
