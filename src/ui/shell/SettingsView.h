#pragma once

#include "domain/RefreshInterval.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;

namespace tallyvane {

// The settings form: sample data for new accounts, automatic refresh and its interval, usage notifications, and
// fixed texts on privacy, provider support and the maker. Every change is handed to the host at once; the host
// stores it and pushes the stored values back.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    struct Input {
        bool useSampleDataByDefault = true;
        bool autoRefreshEnabled = false;
        int autoRefreshMinutes = RefreshInterval::kDefaultMinutes;
        bool thresholdNotificationsEnabled = false;
    };

    struct Callbacks {
        std::function<void(bool)> onUseSampleDataByDefaultChanged;
        std::function<void(bool)> onAutoRefreshEnabledChanged;
        std::function<void(int)> onAutoRefreshMinutesChanged;
        std::function<void(bool)> onThresholdNotificationsEnabledChanged;
        std::function<void(const QUrl &)> onOpenUrl;
    };

    // The form's own size; the window adds its margins around it.
    static constexpr int kFormWidth = 540;
    static constexpr int kFormHeight = 590;

    static const QString kMakerDomain;
    static const QUrl kMakerUrl;

    explicit SettingsView(Callbacks callbacks, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

private:
    // A toggle writes its field of the input and reports the change, except while the host's values are shown.
    void bindToggle(QCheckBox *toggle, bool Input::*field, std::function<void(bool)> Callbacks::*callback);

    Callbacks m_callbacks;
    Input m_input;
    QCheckBox *m_useSampleData;
    QCheckBox *m_autoRefresh;
    QWidget *m_intervalRow;
    QComboBox *m_interval;
    QCheckBox *m_notifications;
    bool m_updating = false;
};

} // namespace tallyvane
