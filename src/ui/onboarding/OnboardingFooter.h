#pragma once

#include "workspace/onboarding/OnboardingPage.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace tallyvane {

// The bottom of the wizard's card: Back and Save for later on the middle pages, and each page's way forward.
class OnboardingFooter : public QWidget {
    Q_OBJECT

public:
    struct Input {
        OnboardingPage page = OnboardingPage::welcome;
        bool isTesting = false;
    };

    struct Callbacks {
        std::function<void()> onBack;
        std::function<void()> onSaveForLater;
        std::function<void()> onContinue;
        std::function<void()> onAddAnother;
        std::function<void()> onOpenDashboard;
    };

    OnboardingFooter(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    // The button Return presses on this page, if the footer has one.
    QPushButton *defaultButton() const;

private:
    Callbacks m_callbacks;
    OnboardingPage m_page = OnboardingPage::welcome;
    QPushButton *m_back;
    QPushButton *m_save;
    QPushButton *m_continue;
    QPushButton *m_add;
    QPushButton *m_another;
    QPushButton *m_dashboard;
};

} // namespace tallyvane
