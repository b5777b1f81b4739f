#pragma once

#include "workspace/onboarding/OnboardingPage.h"

#include <QWidget>

class QLabel;

namespace tallyvane {

class StepCapsules;

// The top of the wizard's card: the brand, the step counter and the five progress capsules.
class OnboardingHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBrandSize = 40;

    struct Input {
        OnboardingPage page = OnboardingPage::welcome;
    };

    explicit OnboardingHeader(const Input &input, QWidget *parent = nullptr);
    void setInput(const Input &input);

private:
    QLabel *m_step;
    StepCapsules *m_capsules;
};

} // namespace tallyvane
