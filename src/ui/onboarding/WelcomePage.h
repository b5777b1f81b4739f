#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tallyvane {

class OnboardingOrbit;

// The wizard's first page: the orbit beside a greeting, two promises about keys and the network, and the ways on.
// A returning user with a saved draft is greeted back and offered to resume or start over.
class WelcomePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTitlePixelSize = 30;
    static constexpr int kButtonSlotWidth = 190;

    struct Input {
        bool hasSavedDraft = false;
    };

    struct Callbacks {
        std::function<void()> onStart;
        std::function<void()> onStartOver;
        std::function<void()> onTrySample;
        std::function<void()> onLater;
    };

    WelcomePage(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    OnboardingOrbit *orbit() const { return m_orbit; }
    // The page's default action, which Return presses.
    QPushButton *startButton() const { return m_start; }

private:
    Callbacks m_callbacks;
    OnboardingOrbit *m_orbit;
    QLabel *m_title;
    QLabel *m_subtitle;
    QPushButton *m_start;
    QPushButton *m_startOver;
};

} // namespace tallyvane
